#pragma once

#include <QString>
#include <QUrl>

/// The path arithmetic the drop import shares between its two handlers.
class DropPaths
{
public:
    /// The URL's last path component as the URL gives it, a trailing slash
    /// ignored; "/" for the root.
    static QString lastPathComponent(const QUrl &url);
    /// The local path with "." and ".." resolved and no trailing slash.
    static QString standardizedPath(const QUrl &url);
    /// The folder above the path ("/" above "/").
    static QString parentPath(const QString &path);
    /// The path of the name directly inside the folder path.
    static QString appending(const QString &folderPath, const QString &name);
    /// Whether the path lies below the folder path (not at it).
    static bool isBelow(const QString &path, const QString &folderPath);
    /// A folder URL with a trailing slash, as listings carry them.
    static QUrl folderURL(const QString &path);
};
