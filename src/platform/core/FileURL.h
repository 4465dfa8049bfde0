#pragma once

#include <QString>
#include <QUrl>

namespace platform {

/// Path arithmetic on file URLs, with folder URLs carrying a trailing slash.
class FileURL
{
public:
    /// The local path without a trailing slash; "/" for the root.
    static QString path(const QUrl &url);
    /// The folder that holds the item, as a folder URL.
    static QUrl parentFolder(const QUrl &url);
    /// The URL's last path component as the URL gives it, a trailing slash
    /// ignored; "/" for the root.
    static QString lastPathComponent(const QUrl &url);
    /// The URL with its "." and ".." path segments resolved as RFC 3986
    /// resolves them: a folder's trailing slash stays, also when the path
    /// ended in such a segment (file:///a/b/. and file:///a/b/c/.. are both
    /// file:///a/b/), and nothing else changes. The one meaning of
    /// "standardized" wherever URLs are compared.
    static QUrl standardized(const QUrl &url);
    /// The local path of the standardized URL, without a trailing slash.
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

} // namespace platform
