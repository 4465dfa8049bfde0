/*
 * Does the path arithmetic for file URLs and plain paths on their text alone, without asking the
 * disk, so symbolic links are not followed. The URL functions trim trailing slashes before looking
 * for a name or parent, and standardizedPath() builds on standardized(). The functions on plain
 * paths expect "/" as separator and treat the root as a special case where its slash would mislead
 * them.
 */
#include "core/FileURL.h"

#include <QDir>

namespace platform {

namespace {

/// RFC 3986, section 5.2.4, on an encoded path.
QString removingDotSegments(QStringView input)
{
    QString output;
    output.reserve(input.size());
    // Drops the segment together with its leading slash: "/a/b" becomes "/a".
    auto removeLastSegment = [&output] {
        const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
        output.truncate(slash < 0 ? 0 : slash);
    };
    while (!input.isEmpty()) {
        if (input.startsWith(u"../")) {
            input = input.mid(3);
        } else if (input.startsWith(u"./")) {
            input = input.mid(2);
        } else if (input.startsWith(u"/./")) {
            input = input.mid(2);
        } else if (input == u"/.") {
            input = u"/";
        } else if (input.startsWith(u"/../")) {
            // Keeps the second slash to start the next segment: with "/a/b" written and "/../c"
            // left, the output shrinks to "/a", then gains "/c".
            input = input.mid(3);
            removeLastSegment();
        } else if (input == u"/..") {
            input = u"/";
            removeLastSegment();
        } else if (input == u"." || input == u"..") {
            input = {};
        } else {
            // The first segment, with its leading slash, up to the next one.
            const qsizetype next = input.indexOf(QLatin1Char('/'), 1);
            const qsizetype length = next < 0 ? input.size() : next;
            output.append(input.left(length));
            input = input.mid(length);
        }
    }
    return output;
}

} // namespace

QString FileURL::path(const QUrl &url)
{
    QString path = url.toLocalFile();
    // Stops at one character so that the root stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QUrl FileURL::parentFolder(const QUrl &url)
{
    QUrl item = url;
    QString path = url.path();
    // With its slash kept, "/a/b/" would resolve "." to itself; as "/a/b" it gives "/a/".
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
    // Without any slash the index is -1, and the whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QUrl FileURL::standardized(const QUrl &url)
{
    QUrl result = url;
    // The path is still encoded here, and the default mode would encode its percent signs again,
    // turning %20 into %2520.
    result.setPath(removingDotSegments(url.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    return result;
}

QString FileURL::standardizedPath(const QUrl &url)
{
    return QDir::cleanPath(standardized(url).toLocalFile());
}

QString FileURL::parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Both "/a" and a path without a slash give the root.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString FileURL::appending(const QString &folderPath, const QString &name)
{
    // Cleaning also removes the doubled slash that arises when the folder is the root or ends in
    // one.
    return QDir::cleanPath(folderPath + QLatin1Char('/') + name);
}

bool FileURL::isBelow(const QString &path, const QString &folderPath)
{
    // The root already ends in a slash; adding another would match no ordinary path.
    if (folderPath == QLatin1String("/"))
        return path != folderPath && path.startsWith(folderPath);
    // The added slash keeps "/ab" from counting as below "/a", and a folder from counting as below
    // itself.
    return path.startsWith(folderPath + QLatin1Char('/'));
}

QUrl FileURL::folderURL(const QString &path)
{
    // The closing slash makes relative references resolve inside the folder rather than beside it.
    return QUrl::fromLocalFile(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

} // namespace platform
