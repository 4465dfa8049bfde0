/*
 * Builds the sidebar's list of favorites and rebuilds it whole whenever its source or a setting
 * changes. The constructor reads the sync flag, seeds the user's list if that was never done,
 * starts the folder watch and then loads. Every later change ends in reload(), which picks the
 * file manager's favorites or the stored bookmarks, gives each entry a symbol by its path and
 * publishes the result through setItems(). The items are thus derived data: an edit goes to the
 * user defaults first and is then read back. Watcher ticks pass through a comparison of file
 * stamps before they cause a reload.
 */
#include "FavoritesStore.h"

#include "FinderFavoritesReader.h"
#include "RealHome.h"
#include "SettingsWriteLog.h"
#include "SmartFolders.h"
#include "core/BaseDirectories.h"
#include "core/FileURL.h"
#include "core/MainThread.h"
#include "core/SharedInstance.h"
#include "formats/Bookmarks.h"
#include "settings/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>

const QString FavoritesStore::syncWithFinderKey = QStringLiteral("syncFavoritesWithFinder");
const QString FavoritesStore::bookmarksKey = QStringLiteral("userFavoriteBookmarks");
// Renaming this key would make seedIfNeeded() run again for existing users and overwrite the list
// stored under bookmarksKey.
const QString FavoritesStore::seededKey = QStringLiteral("userFavoritesSeeded");

namespace {

/// The desktop's folder for the location when the user has one of its own
/// (the XDG user dirs); the home folder itself does not count, as that is
/// how a user turns such a folder off.
std::optional<QString> userFolder(QStandardPaths::StandardLocation location, const QString &home)
{
    // Both paths are cleaned before they are compared, so a trailing slash cannot make the home
    // folder look like a folder of its own.
    const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
    if (path.isEmpty() || path == QDir::cleanPath(home))
        return std::nullopt;
    return path;
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

} // namespace

FavoritesStore::FavoritesStore(const QUrl &home, QObject *parent)
    : QObject(parent)
    , m_home(home)
    , m_finderSources(FinderFavoritesReader::sources(platform::FileURL::path(home),
                                                     platform::BaseDirectories::configHome(),
                                                     platform::BaseDirectories::dataHome()))
    , m_finderWatcher(std::make_unique<DirectoryWatcher>())
{
    // The first value neither writes the key nor reloads.
    m_syncWithFinder = defaults().boolForKey(syncWithFinderKey);
    // Seeding comes before the reload() below, so that the first list shown already holds the
    // seeded folders.
    seedIfNeeded();
    m_finderWatcher->watch(finderFolderURL());
    const QPointer self(this);
    // With syncing on, m_finderStamps is still empty at the direct call below, so it differs from
    // the current stamps as soon as there is one source, and that call already reloads. With
    // syncing off, ticks are dropped here.
    auto delivery = [self](qint64) {
        if (self && self->m_syncWithFinder)
            self->finderFolderChanged();
    };
    m_cancellable = connect(m_finderWatcher.get(), &DirectoryWatcher::tickChanged, this, delivery);
    // The subscription delivers the counter's current value at once.
    delivery(m_finderWatcher->tick());
    reload();
}

FavoritesStore::~FavoritesStore()
{
    // The QObject base would drop the connection only after the members are destroyed; cutting it
    // here keeps a tick from reaching a store that is partly gone.
    disconnect(m_cancellable);
}

FavoritesStore &FavoritesStore::shared()
{
    return platform::SharedInstance<FavoritesStore>::get(
            [] { return new FavoritesStore(RealHome::url()); });
}

QUrl FavoritesStore::finderFolderURL() const
{
    using Source = FinderFavoritesReader::Source;
    const auto present = std::find_if(
            m_finderSources.begin(), m_finderSources.end(),
            [](const Source &source) { return platform::FileStamp::of(source.path).exists; });
    const auto gtk = std::find_if(
            m_finderSources.begin(), m_finderSources.end(),
            [](const Source &source) { return source.format == Source::Format::GtkBookmarks; });
    // With the GTK file missing and a later source present, that later source's folder is watched.
    // With none present, the GTK folder is, so that the file's creation can be noticed.
    const auto watched = present != m_finderSources.end() ? present : gtk;
    if (watched == m_finderSources.end())
        return {};
    return platform::FileURL::folderURL(QFileInfo(watched->path).absolutePath());
}

QList<platform::FileStamp> FavoritesStore::finderStamps() const
{
    // Missing files get a stamp too, which keeps one stamp per source in source order and lets two
    // lists be compared position by position.
    QList<platform::FileStamp> stamps;
    for (const auto &source : m_finderSources)
        stamps.append(platform::FileStamp::of(source.path));
    return stamps;
}

void FavoritesStore::finderFolderChanged()
{
    // The watched folder holds other files too (the data folder holds many
    // that change all day); only a change of a favorites file reloads.
    if (finderStamps() != m_finderStamps)
        reload();
}

SidebarItem FavoritesStore::recentsItem()
{
    const QUrl &url = SmartFolders::recents();
    return { url.path(), QStringLiteral("Recents"), QStringLiteral("clock"), url };
}

QList<QUrl> FavoritesStore::defaultFavorites(const QUrl &home)
{
    // For the home /home/u with the desktop folder set to /home/u itself, userFolder() gives
    // nothing and the entry becomes /home/u/Desktop.
    const QString homePath = platform::FileURL::path(home);
    auto standard = [&](QStandardPaths::StandardLocation location, const char *name) {
        return platform::FileURL::folderURL(
                userFolder(location, homePath)
                        .value_or(homePath + QLatin1Char('/') + QLatin1String(name)));
    };
    return { standard(QStandardPaths::DesktopLocation, "Desktop"),
             standard(QStandardPaths::DocumentsLocation, "Documents"),
             standard(QStandardPaths::DownloadLocation, "Downloads"),
             platform::FileURL::folderURL(homePath),
             platform::FileURL::folderURL(QStringLiteral("/Applications")) };
}

QHash<QString, QString> FavoritesStore::symbolTable(const QUrl &home)
{
    struct Row
    {
        const char *suffix;
        QStandardPaths::StandardLocation location;
        const char *symbol;
    };
    static const Row rows[] = {
        { "/Desktop", QStandardPaths::DesktopLocation, "menubar.dock.rectangle" },
        { "/Documents", QStandardPaths::DocumentsLocation, "doc" },
        { "/Downloads", QStandardPaths::DownloadLocation, "arrow.down.circle" },
        { "/Movies", QStandardPaths::MoviesLocation, "film" },
        { "/Music", QStandardPaths::MusicLocation, "music.note" },
        { "/Pictures", QStandardPaths::PicturesLocation, "photo" },
        { "/Public", QStandardPaths::PublicShareLocation, "person.crop.square" },
    };
    const QString homePath = platform::FileURL::path(home);
    QHash<QString, QString> table;
    // The desktop's own user folders count as well, so that a Desktop the
    // user named otherwise keeps its symbol; the fixed names come last and
    // win where both name one path.
    for (const Row &row : rows) {
        if (const auto folder = userFolder(row.location, homePath))
            table.insert(*folder, QLatin1String(row.symbol));
    }
    // An insert replaces an earlier value: if Documents is set to /home/u/Pictures, that path may
    // hold "doc" after the first loop and gets "photo" here.
    for (const Row &row : rows)
        table.insert(homePath + QLatin1String(row.suffix), QLatin1String(row.symbol));
    table.insert(QStringLiteral("/Applications"), QStringLiteral("square.grid.3x3"));
    table.insert(homePath, QStringLiteral("house"));
    return table;
}

QString FavoritesStore::symbol(const QUrl &url, const QHash<QString, QString> &table)
{
    // Paths compare as text: another spelling of the same folder (letter
    // case, a symbolic link) is just a folder.
    return table.value(platform::FileURL::path(url), QStringLiteral("folder"));
}

QString FavoritesStore::symbol(const QUrl &url, const QUrl &home)
{
    // Builds the whole table for one lookup; reload() builds it once and shares it between its
    // items.
    return symbol(url, symbolTable(home));
}

void FavoritesStore::setSyncWithFinder(bool sync)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // Set before reload(), which chooses its source by it. Listeners of syncWithFinderChanged run
    // before that reload and still see the previous items.
    m_syncWithFinder = sync;
    SettingsWriteLog::report(defaults().setBool(syncWithFinderKey, sync));
    Q_EMIT syncWithFinderChanged(m_syncWithFinder);
    reload();
}

void FavoritesStore::setFinderAccessDenied(bool denied)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_finderAccessDenied = denied;
    Q_EMIT finderAccessDeniedChanged(m_finderAccessDenied);
}

void FavoritesStore::setItems(const QList<SidebarItem> &items)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_items = items;
    // Emitted at each reload, even when the new list equals the old one.
    Q_EMIT itemsChanged(m_items);
}

void FavoritesStore::seedIfNeeded()
{
    // The flag is separate from the list, so a user who removes every favorite does not get the
    // defaults back.
    if (defaults().boolForKey(seededKey))
        return;
    QVariantList bookmarks;
    for (const QUrl &url : defaultFavorites(m_home)) {
        // A folder that cannot be bookmarked (a missing one) is left out.
        if (auto created = platform::Bookmarks::create(url))
            bookmarks.append(*created);
    }
    SettingsWriteLog::report(defaults().set(bookmarksKey, bookmarks));
    // Written after the list: a stop between the two writes leads to seeding again, not to a flag
    // without a list.
    SettingsWriteLog::report(defaults().setBool(seededKey, true));
}

QList<FavoritesStore::UserBookmark> FavoritesStore::loadUserList() const
{
    const auto stored = defaults().arrayForKey(bookmarksKey);
    if (!stored)
        return {};
    QList<UserBookmark> list;
    for (const QVariant &element : *stored) {
        // One element of another type empties the whole result, while a bookmark that does not
        // resolve costs only its own entry: of three elements, a bad type gives none, an
        // unresolvable one gives two.
        if (element.typeId() != QMetaType::QByteArray)
            return {};
        const QByteArray data = element.toByteArray();
        // Staleness is ignored and the stored data kept as it is.
        if (const auto resolved
            = platform::Bookmarks::resolve(data, platform::Bookmarks::withoutUI))
            list.append({ resolved->url, data });
    }
    return list;
}

void FavoritesStore::saveUserList(const QList<UserBookmark> &list)
{
    // Only the bookmark data is stored; the URL is resolved from it again at each load.
    QVariantList bookmarks;
    for (const UserBookmark &bookmark : list)
        bookmarks.append(bookmark.data);
    SettingsWriteLog::report(defaults().set(bookmarksKey, bookmarks));
}

SidebarItem FavoritesStore::item(const QUrl &url, const QString &title,
                                 const QHash<QString, QString> &symbols)
{
    return { platform::FileURL::path(url), title, symbol(url, symbols), url };
}

void FavoritesStore::reload()
{
    QList<SidebarItem> items{ recentsItem() };
    const auto symbols = symbolTable(m_home);
    if (m_syncWithFinder) {
        // Stamped before the read: a change in between reloads once more.
        m_finderStamps = finderStamps();
        // Aimed anew at each synced reload, because a favorites file that has appeared or gone can
        // change which folder counts. For an unchanged folder the call does nothing.
        m_finderWatcher->watch(finderFolderURL());
        const auto finder = FinderFavoritesReader::read(m_finderSources);
        setFinderAccessDenied(!finder.ok());
        // No favorites but a Recents entry counts as a real, empty list, and only Recents is
        // shown. With neither, or after a failed read, the user's list stands in.
        if (!finder || (finder->favorites.isEmpty() && !finder->containsRecents)) {
            for (const UserBookmark &bookmark : loadUserList())
                items.append(item(bookmark.url, platform::FileURL::lastPathComponent(bookmark.url),
                                  symbols));
        } else {
            // These items keep the name given by the source, whereas the user's own are titled by
            // their folder's name.
            for (const auto &favorite : finder->favorites)
                items.append(item(favorite.url, favorite.name, symbols));
        }
    } else {
        for (const UserBookmark &bookmark : loadUserList())
            items.append(item(bookmark.url, platform::FileURL::lastPathComponent(bookmark.url),
                              symbols));
    }
    setItems(items);
}

void FavoritesStore::remove(const SidebarItem &removed)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (m_syncWithFinder)
        return;
    QList<UserBookmark> list = loadUserList();
    // Compares exact URLs and drops every duplicate. The argument may refer to an element of
    // m_items, so it must not be used after reload(), which replaces that list.
    list.removeIf([&](const UserBookmark &bookmark) { return bookmark.url == removed.url; });
    saveUserList(list);
    reload();
}
