#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

/// KDE's places file ($XDG_DATA_HOME/user-places.xbel), the places panel of
/// Dolphin and the KDE file dialogs: an XBEL document whose bookmarks carry
/// a URL, a title and, in KDE's own metadata, whether the user hid the place
/// and whether it is one of the standard places KDE adds by itself (Home,
/// Trash, Network and the like, whose stored titles are the untranslated
/// ones). Devices are listed as separators and are no places here.
class KdePlaces
{
public:
    struct Place
    {
        QUrl url;
        QString title;
        bool isHidden{ false };
        bool isSystemItem{ false };
        bool operator==(const Place &) const = default;
    };

    /// Where the file lies under the data folder.
    static QString filePath(const QString &dataHome);

    /// Every bookmark with a URL, those inside folders too, in document
    /// order. An error when the document is not well-formed XML or is no
    /// XBEL document.
    static Result<QList<Place>> parse(const QByteArray &data);
};

} // namespace platform
