#include "FinderFavoritesReader.h"

#include "files/FileSystem.h"
#include "formats/Bookmarks.h"
#include "formats/KeyedUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace FinderFavoritesReader {

namespace {

const QString sharedFileListFolder
        = QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/");

std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

} // namespace

QStringList candidatePaths(const QString &home)
{
    QStringList paths;
    for (const char *extension : { "sfl4", "sfl3", "sfl2" }) {
        paths << home + sharedFileListFolder
                         + QStringLiteral("com.apple.LSSharedFileList.FavoriteItems.")
                         + QLatin1String(extension);
    }
    return paths;
}

const QStringList &candidatePaths()
{
    static const QStringList paths = candidatePaths(QDir::homePath());
    return paths;
}

Result read()
{
    return read(candidatePaths());
}

Result read(const QStringList &candidates)
{
    std::optional<QByteArray> data;
    for (const QString &path : candidates) {
        if ((data = readWhole(path)))
            break;
    }
    if (!data)
        return {};

    const auto root = platform::KeyedUnarchiver::decodeRoot(*data);
    if (!root)
        return {};
    const auto rootMap = platform::KeyedUnarchiver::dictionary(*root);
    if (!rootMap || !rootMap->contains(QStringLiteral("items")))
        return {};
    const auto items
            = platform::KeyedUnarchiver::dictionaryArray(rootMap->value(QStringLiteral("items")));
    if (!items)
        return {};

    Result result;
    for (const QVariantMap &item : *items) {
        const QVariant name = item.value(QStringLiteral("Name"));
        if (name.typeId() == QMetaType::QString && name.toString() == QLatin1String("Recents"))
            result.containsRecents = true;

        const QVariant bookmark = item.value(QStringLiteral("Bookmark"));
        if (bookmark.typeId() != QMetaType::QByteArray)
            continue;
        const auto resolved = platform::Bookmarks::resolve(
                bookmark.toByteArray(),
                platform::Bookmarks::withoutUI | platform::Bookmarks::withoutMounting);
        if (!resolved || !resolved->url.isLocalFile())
            continue;
        const QUrl &url = resolved->url;
        const auto values = platform::FileSystem::resourceValues(url);
        if (!values || !values->isDirectory)
            continue;
        // Without a name of its own (the root), the last path component.
        QString shown = values->localizedName;
        if (shown.isEmpty())
            shown = url.adjusted(QUrl::StripTrailingSlash).fileName();
        if (shown.isEmpty())
            shown = QStringLiteral("/");
        result.favorites.append({ shown, url });
    }
    return result;
}

} // namespace FinderFavoritesReader
