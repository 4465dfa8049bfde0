#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

/// The user's Trash, as the freedesktop Trash rules lay it out: the items
/// in files/, and beside each one a description in info/ of where it came
/// from and when, without which no file manager can put it back (and may
/// purge it).
class Trash
{
public:
    /// Places the item at the path it is given, which does not exist yet.
    using Placement = std::function<Status(const QString &destination)>;

    /// How many names put() tries before it gives up.
    static constexpr int kNameAttempts = 1000;

    /// The folder that holds the trashed files, $XDG_DATA_HOME/Trash/files/
    /// ($HOME/.local/share when XDG_DATA_HOME is unset or not absolute), as
    /// a folder URL; none without a home folder. It may not exist yet: the
    /// first item trashed creates it.
    static std::optional<QUrl> filesFolder();
    /// The folder of the descriptions beside it, $XDG_DATA_HOME/Trash/info.
    static std::optional<QString> infoFolder();
    /// Whether the folder is the Trash's files folder, however it is
    /// written: with or without the trailing slash, "." and ".." segments,
    /// or reached through a symbolic link.
    static bool isFilesFolder(const QUrl &folder);

    /// Puts an item into the Trash under the item's name, or under the name
    /// with " 2", " 3", ... before its extension when the name is taken in
    /// files/ or in info/. The description is written first, whole or not
    /// at all, and it reserves the name; then the placement puts the item
    /// in. A failed placement takes the description back. Returns the path
    /// of the item in the Trash. Any thread.
    static Result<QString> put(const QString &originalPath, const QDateTime &deletionDate,
                               const Placement &place);

    /// The description of an item trashed from the absolute path at the
    /// date: the path percent-encoded as URLs escape it, the date in local
    /// time to the second.
    static QByteArray infoText(const QString &originalPath, const QDateTime &deletionDate);
};

} // namespace platform
