#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

/// GTK's bookmarks file, the sidebar bookmarks that GNOME Files, Nemo,
/// Thunar, Caja and the GTK file dialogs share: one bookmark a line, its URI
/// (percent-encoded, so it holds no spaces), then optionally a space and a
/// label to show instead of the folder's name.
class GtkBookmarks
{
public:
    struct Entry
    {
        QUrl url;
        /// Empty when the line has none.
        QString label;
        bool operator==(const Entry &) const = default;
    };

    /// Where the file lies under the configuration folder.
    static QString filePath(const QString &configHome);

    /// Every bookmark in the file's order. Blank lines and lines whose URI
    /// does not parse, or has no scheme, are skipped.
    static QList<Entry> parse(const QByteArray &data);
};

} // namespace platform
