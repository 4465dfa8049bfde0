#include "core/FileURL.h"

#include <QDir>

namespace platform {

QString FileURL::path(const QUrl &url)
{
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QUrl FileURL::parentFolder(const QUrl &url)
{
    QUrl item = url;
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    item.setPath(path);
    return item.resolved(QUrl(QStringLiteral(".")));
}

QString FileURL::lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileURL::standardizedPath(const QUrl &url)
{
    return QDir::cleanPath(url.adjusted(QUrl::NormalizePathSegments).toLocalFile());
}

QString FileURL::parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString FileURL::appending(const QString &folderPath, const QString &name)
{
    return QDir::cleanPath(folderPath + QLatin1Char('/') + name);
}

bool FileURL::isBelow(const QString &path, const QString &folderPath)
{
    if (folderPath == QLatin1String("/"))
        return path != folderPath && path.startsWith(folderPath);
    return path.startsWith(folderPath + QLatin1Char('/'));
}

QUrl FileURL::folderURL(const QString &path)
{
    return QUrl::fromLocalFile(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

} // namespace platform
