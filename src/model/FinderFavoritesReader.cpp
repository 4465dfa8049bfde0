/*
 * Turns the first readable file of an ordered source list into folder favorites and a flag for a
 * Recents entry. read() walks the sources and hands the bytes to decode(), which picks the decoder
 * for the format. The decoders pass their entries through folderFavorite(), which drops whatever
 * is not an existing local directory. Contents that do not decode end the walk just as good
 * contents do, with an empty result instead of an error.
 */
#include "FinderFavoritesReader.h"

#include "core/BaseDirectories.h"
#include "core/FileURL.h"
#include "files/FileSystem.h"
#include "files/RegularFile.h"
#include "formats/Bookmarks.h"
#include "formats/GtkBookmarks.h"
#include "formats/KdePlaces.h"
#include "formats/KeyedUnarchiver.h"

#include <QDir>

#include <optional>

namespace FinderFavoritesReader {

namespace {

const QString sharedFileListFolder
        = QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/");

/// The favorite for a local folder, when it is one now; the label, when
/// there is one, is its name.
std::optional<Favorite> folderFavorite(const QUrl &url, const QString &label = {})
{
    // A file URL naming another host is no local folder.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    // cleanPath() removes dot segments and doubled or trailing slashes, so different spellings of
    // a folder give one URL: "/home/a/../b/" becomes "/home/b" before the URL is made.
    const QUrl folder = platform::FileURL::folderURL(QDir::cleanPath(url.toLocalFile()));
    const auto values = platform::FileSystem::resourceValues(folder);
    if (!values || !values->isDirectory)
        return std::nullopt;
    QString shown = label;
    if (shown.isEmpty())
        shown = values->localizedName;
    // Without a name of its own (the root), the last path component.
    if (shown.isEmpty())
        shown = platform::FileURL::lastPathComponent(folder);
    return Favorite{ shown, folder };
}

Result decodeKeyedArchive(const QByteArray &data)
{
    const auto root = platform::KeyedUnarchiver::decodeRoot(data);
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
    // An item that lacks bookmark bytes, or whose bookmark does not resolve, is skipped alone and
    // the rest still count. The name is looked at first, so a Recents item without a bookmark
    // still sets the flag.
    for (const QVariantMap &item : *items) {
        const QVariant name = item.value(QStringLiteral("Name"));
        if (name.typeId() == QMetaType::QString && name.toString() == QLatin1String("Recents"))
            result.containsRecents = true;

        const QVariant bookmark = item.value(QStringLiteral("Bookmark"));
        if (bookmark.typeId() != QMetaType::QByteArray)
            continue;
        // The flags ask for a resolution without dialogs or mounting, as this is a background read
        // of a list; a bookmark that can't be resolved on those terms is passed over.
        const auto resolved = platform::Bookmarks::resolve(
                bookmark.toByteArray(),
                platform::Bookmarks::withoutUI | platform::Bookmarks::withoutMounting);
        if (!resolved)
            continue;
        // The archive's names are not shown: a favorite is named as its
        // folder is.
        if (auto favorite = folderFavorite(resolved->url))
            result.favorites.append(*favorite);
    }
    return result;
}

Result decodeGtkBookmarks(const QByteArray &data)
{
    Result result;
    for (const auto &entry : platform::GtkBookmarks::parse(data)) {
        // No skip is needed after setting the flag: a "recent" URL is not a local file, so
        // folderFavorite() returns nothing for it.
        if (entry.url.scheme() == QLatin1String("recent"))
            result.containsRecents = true;
        if (auto favorite = folderFavorite(entry.url, entry.label))
            result.favorites.append(*favorite);
    }
    return result;
}

Result decodeKdePlaces(const QByteArray &data)
{
    const auto places = platform::KdePlaces::parse(data);
    if (!places)
        return {};
    Result result;
    for (const auto &place : *places) {
        // This check stands before the one for the scheme, so a Recents place that the user hid
        // does not set containsRecents either.
        if (place.isHidden)
            continue;
        const QString scheme = place.url.scheme();
        if (scheme == QLatin1String("recentlyused") || scheme == QLatin1String("recentdocuments"))
            result.containsRecents = true;
        if (auto favorite = folderFavorite(place.url, place.title))
            result.favorites.append(*favorite);
    }
    return result;
}

Result decode(Source::Format format, const QByteArray &data)
{
    switch (format) {
    case Source::Format::KeyedArchive:
        return decodeKeyedArchive(data);
    case Source::Format::GtkBookmarks:
        return decodeGtkBookmarks(data);
    case Source::Format::KdePlaces:
        return decodeKdePlaces(data);
    }
    // Reached only with a value outside the enumeration, as every enumerator returns above.
    return {};
}

} // namespace

QStringList candidatePaths(const QString &home)
{
    QStringList paths;
    for (const char *extension : { "sfl4", "sfl3", "sfl2" }) {
        // The folder constant brings its own leading slash, so home is expected without a trailing
        // one: "/home/a" gives "/home/a/Library/...".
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

// Sources of one format must stay next to each other, because read() recognizes the end of a
// format by comparing a source with the one after it.
QList<Source> sources(const QString &home, const QString &configHome, const QString &dataHome)
{
    QList<Source> all;
    for (const QString &path : candidatePaths(home))
        all.append({ path, Source::Format::KeyedArchive });
    all.append({ platform::GtkBookmarks::filePath(configHome), Source::Format::GtkBookmarks });
    all.append({ platform::KdePlaces::filePath(dataHome), Source::Format::KdePlaces });
    return all;
}

// An error is held back until the last source of its format. If the sfl4 file is unreadable but
// sfl3 can be read, sfl3 is decoded and the error is dropped; if sfl3 and sfl2 are missing, the
// error is returned at sfl2 and GTK's file is not tried.
platform::Result<Result> read(const QList<Source> &sources)
{
    std::optional<platform::Error> unreadable;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Source &source = sources[i];
        // There are three outcomes: an error, success with an empty optional, which counts as a
        // missing file and lets the walk go on, and success with bytes, which ends it.
        const auto data = platform::RegularFile::read(source.path);
        if (!data) {
            // The first error is kept, so the message names the earliest unreadable file in the
            // order of the sources.
            if (!unreadable)
                unreadable = platform::fail(source.path + QStringLiteral(": ") + data.error());
        } else if (data->has_value()) {
            return decode(source.format, **data);
        }
        // A format whose files are present but unreadable decides: the next
        // format is not looked at then.
        const bool lastOfFormat = i + 1 == sources.size() || sources[i + 1].format != source.format;
        if (lastOfFormat && unreadable)
            return *unreadable;
    }
    return Result{};
}

platform::Result<Result> read()
{
    return read(sources(QDir::homePath(), platform::BaseDirectories::configHome(),
                        platform::BaseDirectories::dataHome()));
}

} // namespace FinderFavoritesReader
