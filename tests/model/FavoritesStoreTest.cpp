/*
 * Checks which items FavoritesStore offers and what it stores. The store shows either the user's
 * own list, kept as bookmark data in the defaults, or a mirror of a list other programs keep: the
 * Finder's file, GTK's bookmarks or KDE's places. Tests put files and defaults in place first,
 * because the store reads them when it is made. Later changes reach it through
 * setSyncWithFinder(), remove() or its folder watcher, and for the last of these the test must let
 * the clock run.
 */
#include "FavoritesStore.h"
#include "FinderFavoritesReader.h"
#include "formats/Bookmarks.h"
#include "settings/UserDefaults.h"
#include "testing/ManualClock.h"

#include "FileManagerBookmarks.h"
#include "KeyedArchiveBuilder.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using FileManagerBookmarks::gtkLine;
using FileManagerBookmarks::href;
using Item = KeyedArchiveBuilder::FavoriteItem;

// Lets googletest print an item's fields when a comparison fails. It stands outside the unnamed
// namespace because googletest finds it by argument-dependent lookup.
void PrintTo(const SidebarItem &item, std::ostream *out)
{
    *out << "{" << item.id.toStdString() << ", " << item.title.toStdString() << ", "
         << item.symbol.toStdString() << ", " << item.url.toString().toStdString() << "}";
}

namespace {

// Gives paths without a trailing slash, the form expected in an item's id; homeURL() gives the
// form with one, expected in its URL.
QString homePath(const QString &relative = {})
{
    return relative.isEmpty() ? TestEnvironment::home() : TestEnvironment::home() + '/' + relative;
}

// Adds the slash in every case, so the home folder itself ends in one too. An item's URL without
// it would not compare equal.
QUrl homeURL(const QString &relative = {})
{
    return QUrl::fromLocalFile(homePath(relative) + '/');
}

// The store is handed only the home URL, so values written here are how a test prepares its flags
// and its stored list.
platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

QStringList titles(const QList<SidebarItem> &items)
{
    QStringList result;
    for (const auto &item : items)
        result << item.title;
    return result;
}

// If no bookmark can be made, this gives empty data and the test goes on. Callers pass folders
// that SetUp() has created.
QByteArray bookmark(const QString &path)
{
    return platform::Bookmarks::create(QUrl::fromLocalFile(path)).valueOr(QByteArray());
}

void writeFinderFile(const QList<Item> &items)
{
    // The second of the candidate places. The test that changes the file's permissions uses the
    // same index, so the two must stay alike.
    const QString path = FinderFavoritesReader::candidatePaths(homePath())[1];
    // QSaveFile does not create missing folders, so without this the open below would fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written aside and renamed into place, as the Finder saves it.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(KeyedArchiveBuilder::favoritesFile(items));
    ASSERT_TRUE(file.commit());
}

// When this file and KDE's both exist, this one is mirrored, as the KDE test shows at its end.
QString gtkFile()
{
    return TestEnvironment::configHome() + "/gtk-3.0/bookmarks";
}

QString kdeFile()
{
    return TestEnvironment::dataHome() + "/user-places.xbel";
}

class FavoritesStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Created before any store, since seeding takes only folders that exist. Downloads and
        // Music are left out here, so a test that needs one makes it itself.
        for (const char *folder : { "Desktop", "Documents", "Projects", "Shared" })
            QDir().mkpath(homePath(folder));
    }

    // Call it after the files and defaults are in place. A test may call it again to see what a
    // later start would read from the same defaults.
    std::unique_ptr<FavoritesStore> makeStore()
    {
        return std::make_unique<FavoritesStore>(homeURL());
    }

    /// The user's list as stored: the paths its bookmarks lead to.
    static QStringList storedPaths()
    {
        // A missing key gives an empty list. An entry whose path cannot be read appears as "?"
        // instead of being dropped, so a bad entry still shows up in a comparison.
        QStringList paths;
        for (const QVariant &data :
             defaults().arrayForKey(FavoritesStore::bookmarksKey).value_or(QVariantList()))
            paths << platform::Bookmarks::storedPath(data.toByteArray()).valueOr("?");
        return paths;
    }

    // A member, so that it is in place before a test body makes its store and is still there when
    // that store is destroyed.
    platform::ManualClock clock;
    // Depends on the machine: where this folder exists, seeding adds it at the end. That is why
    // many tests compare only the first few titles.
    const bool hasApplications{ QFileInfo(QStringLiteral("/Applications")).isDir() };
};

} // namespace

TEST_F(FavoritesStoreTest, FirstCreationSeedsTheStandardFoldersThatExist)
{
    // There is no Downloads folder, so it is left out.
    auto store = makeStore();
    EXPECT_TRUE(defaults().boolForKey(FavoritesStore::seededKey));
    // Recents is not among the stored paths. The store puts it in front of the items itself, so
    // items are one longer than this list.
    QStringList expected{ homePath("Desktop"), homePath("Documents"), homePath() };
    if (hasApplications)
        expected << "/Applications";
    EXPECT_EQ(storedPaths(), expected);

    // Recents and three seeded folders make 4, or 5 where /Applications exists. The lines below
    // index up to 3, so the test must stop here if there are fewer.
    ASSERT_GE(store->items().size(), 4);
    EXPECT_EQ(store->items()[0], FavoritesStore::recentsItem());
    // The line above only shows that the store uses recentsItem(); this one pins the values that
    // function returns.
    EXPECT_EQ(store->items()[0],
              (SidebarItem{ "/recents", "Recents", "clock", QUrl("quaddle:///recents") }));
    EXPECT_EQ(store->items()[1], (SidebarItem{ homePath("Desktop"), "Desktop",
                                               "menubar.dock.rectangle", homeURL("Desktop") }));
    EXPECT_EQ(store->items()[2],
              (SidebarItem{ homePath("Documents"), "Documents", "doc", homeURL("Documents") }));
    EXPECT_EQ(store->items()[3], (SidebarItem{ homePath(), "home", "house", homeURL() }));
    EXPECT_FALSE(store->syncWithFinder());
    EXPECT_FALSE(store->finderAccessDenied());
}

TEST_F(FavoritesStoreTest, SeedingFollowsTheDesktopsUserFolders)
{
    // The folders must exist before the store is made, or seeding would leave them out as it does
    // a missing Downloads.
    QDir().mkpath(homePath("Schreibtisch"));
    QDir().mkpath(homePath("Herunterladen"));
    QFile dirs(TestEnvironment::configHome() + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The documents entry names the home folder itself. It is not used as such: the list below
    // still has the Documents folder in third place, with home following once, after the downloads
    // folder.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME\"\n");
    // Writes out the buffered text; the store created next might otherwise find an empty file.
    dirs.close();

    auto store = makeStore();
    EXPECT_EQ(titles(store->items()).mid(0, 5),
              QStringList({ "Recents", "Schreibtisch", "Documents", "Herunterladen", "home" }));
    // The symbol follows the folder's role and not its name, so "Schreibtisch" gets the same one
    // as "Desktop".
    EXPECT_EQ(store->items()[1].symbol, "menubar.dock.rectangle");
    EXPECT_EQ(store->items()[3].symbol, "arrow.down.circle");
}

TEST_F(FavoritesStoreTest, LaterCreationsDoNotSeedAgain)
{
    // The flag alone decides about seeding. With it set, an empty list is taken as the user's
    // choice and stays empty.
    EXPECT_TRUE(defaults().setBool(FavoritesStore::seededKey, true));
    EXPECT_TRUE(defaults().set(FavoritesStore::bookmarksKey, QVariantList()));
    auto store = makeStore();
    EXPECT_EQ(store->items(), QList<SidebarItem>{ FavoritesStore::recentsItem() });

    // A stored list with anything but data in it counts as empty.
    EXPECT_TRUE(defaults().set(FavoritesStore::bookmarksKey,
                               QVariantList{ bookmark(homePath("Projects")), QString("text") }));
    // Only Recents is left although the first entry is a good bookmark: one wrong entry discards
    // the whole list, not just itself.
    EXPECT_EQ(makeStore()->items().size(), 1);
}

TEST_F(FavoritesStoreTest, SyncingWithoutAccessFallsBackUntilTheFileCanBeRead)
{
    // The Finder's file is there, but this process may not read it.
    writeFinderFile(
            { KeyedArchiveBuilder::favorite(QString("Recents"), std::nullopt),
              KeyedArchiveBuilder::favorite(QString("My Projects"), bookmark(homePath("Projects"))),
              KeyedArchiveBuilder::favorite(QString("Shared"), bookmark(homePath("Shared"))) });
    const QString finderFile = FinderFavoritesReader::candidatePaths(homePath())[1];
    // Write permission without read permission makes the file present but unreadable, which is
    // what sets the denied flag. A missing file would not.
    ASSERT_TRUE(QFile::setPermissions(finderFile, QFileDevice::WriteOwner));
    EXPECT_TRUE(defaults().setBool(FavoritesStore::syncWithFinderKey, true));
    auto store = makeStore();
    EXPECT_TRUE(store->syncWithFinder());
    EXPECT_TRUE(store->finderAccessDenied());
    // The user's list stands in while the file cannot be read, although syncing stays switched on.
    EXPECT_EQ(titles(store->items()).mid(0, 4),
              QStringList({ "Recents", "Desktop", "Documents", "home" }));

    // Making the file readable does not by itself change the store here; the test switches syncing
    // off and on to have it read again.
    ASSERT_TRUE(
            QFile::setPermissions(finderFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    store->setSyncWithFinder(false);
    EXPECT_FALSE(defaults().boolForKey(FavoritesStore::syncWithFinderKey));
    EXPECT_TRUE(store->finderAccessDenied()) << "turning syncing off leaves the flag";
    EXPECT_EQ(titles(store->items()).mid(0, 2), QStringList({ "Recents", "Desktop" }));

    // Connected only now, so the switch to off above is not recorded and the list holds just what
    // switching back on emits.
    QStringList order;
    QObject::connect(store.get(), &FavoritesStore::finderAccessDeniedChanged,
                     [&] { order << "denied"; });
    QObject::connect(store.get(), &FavoritesStore::itemsChanged, [&] { order << "items"; });
    store->setSyncWithFinder(true);
    EXPECT_EQ(order, QStringList({ "denied", "items" }));
    EXPECT_TRUE(defaults().boolForKey(FavoritesStore::syncWithFinderKey));
    EXPECT_FALSE(store->finderAccessDenied());
    // A favorite's title is the folder's own name, not the one in the file.
    EXPECT_EQ(store->items(),
              (QList<SidebarItem>{
                      FavoritesStore::recentsItem(),
                      { homePath("Projects"), "Projects", "folder", homeURL("Projects") },
                      { homePath("Shared"), "Shared", "folder", homeURL("Shared") } }));
}

// The file can be read and has its Recents entry, so it counts as a valid list without folders.
// The store must then show Recents alone and neither fall back to the user's list nor report
// denied access. The entry's data need not resolve.
TEST_F(FavoritesStoreTest, FinderFileWithOnlyItsRecentsEntryShowsOnlyRecents)
{
    writeFinderFile(
            { KeyedArchiveBuilder::favorite(QString("Recents"), QByteArray("unresolvable")) });
    EXPECT_TRUE(defaults().setBool(FavoritesStore::syncWithFinderKey, true));
    auto store = makeStore();
    EXPECT_FALSE(store->finderAccessDenied());
    EXPECT_EQ(store->items(), QList<SidebarItem>{ FavoritesStore::recentsItem() });
}

TEST_F(FavoritesStoreTest, ReloadsWhenTheFindersFolderChanges)
{
    writeFinderFile(
            { KeyedArchiveBuilder::favorite(QString("Projects"), bookmark(homePath("Projects"))) });
    EXPECT_TRUE(defaults().setBool(FavoritesStore::syncWithFinderKey, true));
    auto store = makeStore();
    ASSERT_EQ(titles(store->items()), QStringList({ "Recents", "Projects" }));

    // Saving renames a new file over the old one, so the store must follow a change in the folder
    // and not hold on to the first file.
    writeFinderFile(
            { KeyedArchiveBuilder::favorite(QString("Projects"), bookmark(homePath("Projects"))),
              KeyedArchiveBuilder::favorite(QString("Shared"), bookmark(homePath("Shared"))) });
    // Kernel events are real even though time is virtual, so the test waits for the result and not
    // for a fixed time.
    ASSERT_TRUE(clock.runUntil([&] { return store->items().size() == 3; }));
    EXPECT_EQ(store->items()[2].title, "Shared");
}

TEST_F(FavoritesStoreTest, RemovalEditsOnlyTheUsersList)
{
    auto store = makeStore();
    const QStringList seeded = storedPaths();
    // A copy, because the list it comes from changes while the item is still needed for remove().
    const SidebarItem documents = store->items()[2];
    ASSERT_EQ(documents.title, "Documents");

    // No other program's list exists here, so the user's own list is still shown while syncing.
    // Documents is therefore visible, and remove() must refuse it because of the mode, not because
    // it is absent.
    store->setSyncWithFinder(true);
    const auto whileSyncing = store->items();
    store->remove(documents);
    EXPECT_EQ(store->items(), whileSyncing);
    EXPECT_EQ(storedPaths(), seeded);

    store->setSyncWithFinder(false);
    store->remove(documents);
    EXPECT_EQ(titles(store->items()).mid(0, 3), QStringList({ "Recents", "Desktop", "home" }));
    EXPECT_FALSE(storedPaths().contains(homePath("Documents")));

    // Removing Recents matches no bookmark, but the rewrite drops bookmarks
    // that do not resolve now.
    ASSERT_TRUE(QDir(homePath("Desktop")).removeRecursively());
    store->remove(FavoritesStore::recentsItem());
    EXPECT_FALSE(storedPaths().contains(homePath("Desktop")));
    // The home folder still resolves, so the rewrite that drops Desktop keeps it.
    EXPECT_TRUE(storedPaths().contains(homePath()));
}

// A folder and the symbol it must get; symbol() is static, so neither a store nor an existing
// folder is needed.
struct SymbolCase
{
    const char *path; // relative to the home folder when it does not start with "/"
    const char *symbol;
};

class FavoritesSymbols : public testing::TestWithParam<SymbolCase>
{};

TEST_P(FavoritesSymbols, ByExactPath)
{
    const QString path = QString::fromUtf8(GetParam().path);
    // Relative paths get a trailing slash through homeURL(), and an empty one becomes the home
    // folder itself. Absolute paths are used as written, which lets the table try /Applications
    // with and without its slash.
    const QUrl url = path.startsWith('/') ? QUrl::fromLocalFile(path) : homeURL(path);
    EXPECT_EQ(FavoritesStore::symbol(url, homeURL()), QString::fromUtf8(GetParam().symbol));
}

// Anything but an exact match gives "folder": "desktop" differs in case, and "Desktop/Inner" does
// not inherit its parent's symbol.
INSTANTIATE_TEST_SUITE_P(
        Table, FavoritesSymbols,
        testing::Values(
                SymbolCase{ "", "house" }, SymbolCase{ "Desktop", "menubar.dock.rectangle" },
                SymbolCase{ "Documents", "doc" }, SymbolCase{ "Downloads", "arrow.down.circle" },
                SymbolCase{ "Movies", "film" }, SymbolCase{ "Music", "music.note" },
                SymbolCase{ "Pictures", "photo" }, SymbolCase{ "Public", "person.crop.square" },
                SymbolCase{ "/Applications", "square.grid.3x3" },
                SymbolCase{ "/Applications/", "square.grid.3x3" },
                SymbolCase{ "desktop", "folder" }, SymbolCase{ "Projects", "folder" },
                SymbolCase{ "Desktop/Inner", "folder" }, SymbolCase{ "/", "folder" }));

TEST_F(FavoritesStoreTest, DesktopThroughASymbolicLinkIsJustAFolder)
{
    // The first argument is the target and the second the new link, so Projects/Desk leads to
    // Desktop. The symbol goes by the path as given and does not follow the link.
    ASSERT_TRUE(QFile::link(homePath("Desktop"), homePath("Projects/Desk")));
    EXPECT_EQ(FavoritesStore::symbol(homeURL("Projects/Desk"), homeURL()), "folder");
}

TEST_F(FavoritesStoreTest, SyncMirrorsGtksBookmarksAndFollowsTheirChanges)
{
    // SetUp() does not create this folder, and the mirrored list is expected to contain it.
    QDir().mkpath(homePath("Music"));
    // The remote place between the two local folders is skipped without ending the reading:
    // "Tunes", which follows it, still appears.
    ASSERT_TRUE(FileManagerBookmarks::save(
            gtkFile(), gtkLine(homePath("Projects"), "Work") + "sftp://server.example/srv Server\n"
                               + gtkLine(homePath("Music"), "Tunes")));
    auto store = makeStore();
    // The folder is known before syncing is switched on, since the choice between the formats
    // depends on which files exist.
    EXPECT_EQ(store->finderFolderURL(),
              QUrl::fromLocalFile(TestEnvironment::configHome() + "/gtk-3.0/"));
    EXPECT_EQ(titles(store->items()).mid(0, 3), QStringList({ "Recents", "Desktop", "Documents" }))
            << "the user's list while not syncing";

    store->setSyncWithFinder(true);
    EXPECT_FALSE(store->finderAccessDenied());
    // A label names the item; the symbol still goes by the folder's path.
    EXPECT_EQ(
            store->items(),
            (QList<SidebarItem>{ FavoritesStore::recentsItem(),
                                 { homePath("Projects"), "Work", "folder", homeURL("Projects") },
                                 { homePath("Music"), "Tunes", "music.note", homeURL("Music") } }));

    // Neither line has a label this time, so the titles come from the folders' own names.
    ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), gtkLine(homePath("Shared"))
                                                              + gtkLine(homePath("Desktop"))));
    // The title is tested as well as the count, because the old list also had 3 items and the
    // count alone would end the wait at once.
    ASSERT_TRUE(clock.runUntil(
            [&] { return store->items().size() == 3 && store->items()[1].title == "Shared"; }));
    EXPECT_EQ(store->items()[2], (SidebarItem{ homePath("Desktop"), "Desktop",
                                               "menubar.dock.rectangle", homeURL("Desktop") }));

    // Another file in the folder bumps the watcher but reloads nothing.
    clock.advance(DirectoryWatcher::coalesceWindow * 2);
    QSignalSpy changes(store.get(), &FavoritesStore::itemsChanged);
    const qint64 tick = store->finderWatcher().tick();
    ASSERT_TRUE(FileManagerBookmarks::save(TestEnvironment::configHome() + "/gtk-3.0/settings.ini",
                                           "[Settings]\n"));
    // Shows that the watcher did notice the new file. Without this wait, the check for no reload
    // could pass just because no event had arrived.
    ASSERT_TRUE(clock.runUntil([&] { return store->finderWatcher().tick() > tick; }));
    clock.advance(DirectoryWatcher::coalesceWindow * 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(FavoritesStoreTest, SyncMirrorsKdesPlacesWhenGtkHasNoBookmarks)
{
    QDir().mkpath(homePath("Downloads"));
    // Desktop and Shared, whose third value is true, must not appear, and neither must trash:/ and
    // remote:/, which are not local folders. The fourth value makes no difference here: it is true
    // for Downloads and false for Projects, and both are shown.
    ASSERT_TRUE(FileManagerBookmarks::save(
            kdeFile(), FileManagerBookmarks::kdePlaces({
                               { href(homePath()), "Home", false, true },
                               { href(homePath("Desktop")), "Desktop", true, true },
                               { href(homePath("Downloads")), "Downloads", false, true },
                               { "trash:/", "Trash", false, true },
                               { "remote:/", "Network", false, true },
                               { href(homePath("Projects")), "Projects", false, false },
                               { href(homePath("Shared")), "Shared", true, false },
                       })));
    EXPECT_TRUE(defaults().setBool(FavoritesStore::syncWithFinderKey, true));
    auto store = makeStore();
    EXPECT_EQ(store->finderFolderURL(), QUrl::fromLocalFile(TestEnvironment::dataHome() + "/"));
    EXPECT_FALSE(store->finderAccessDenied());
    EXPECT_EQ(store->items(), (QList<SidebarItem>{ FavoritesStore::recentsItem(),
                                                   { homePath(), "Home", "house", homeURL() },
                                                   { homePath("Downloads"), "Downloads",
                                                     "arrow.down.circle", homeURL("Downloads") },
                                                   { homePath("Projects"), "Projects", "folder",
                                                     homeURL("Projects") } }));

    // The data folder changes all day; only a change of the places file
    // reloads, and a new file of the format that goes first takes over.
    clock.advance(DirectoryWatcher::coalesceWindow * 2);
    QSignalSpy changes(store.get(), &FavoritesStore::itemsChanged);
    const qint64 tick = store->finderWatcher().tick();
    ASSERT_TRUE(FileManagerBookmarks::save(TestEnvironment::dataHome() + "/recently-used.xbel",
                                           "<xbel/>"));
    ASSERT_TRUE(clock.runUntil([&] { return store->finderWatcher().tick() > tick; }));
    // Gives a bump at the end of the window time to arrive too, before the signals are counted.
    clock.advance(DirectoryWatcher::coalesceWindow * 2);
    EXPECT_EQ(changes.count(), 0);

    ASSERT_TRUE(FileManagerBookmarks::save(
            kdeFile(), FileManagerBookmarks::kdePlaces({ { href(homePath("Shared")), "Team" } })));
    // The new list has a single place, so with Recents the count drops from 4 to 2, and the wait
    // cannot end on the old list.
    ASSERT_TRUE(clock.runUntil([&] { return store->items().size() == 2; }));
    EXPECT_EQ(store->items()[1].title, "Team");

    ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), gtkLine(homePath("Projects"))));
    // The GTK file lies outside the folder being watched, so nothing reports it. Calling this
    // again, although syncing is already on, makes the store choose its source anew.
    store->setSyncWithFinder(true);
    EXPECT_EQ(titles(store->items()), QStringList({ "Recents", "Projects" }));
    EXPECT_EQ(store->finderFolderURL(),
              QUrl::fromLocalFile(TestEnvironment::configHome() + "/gtk-3.0/"));
    // The watcher must move along with the source, or later changes to the GTK file would go
    // unnoticed.
    EXPECT_EQ(store->finderWatcher().watchedURL(), store->finderFolderURL());
}

TEST_F(FavoritesStoreTest, AccessIsDeniedOnlyWhenTheFileIsThereButCannotBeRead)
{
    // make() sets up the file just before the store is created. The titles are the first three at
    // most, so an entry with a single title says the whole list is that short.
    struct Case
    {
        const char *what;
        std::function<void()> make;
        bool denied;
        QStringList titles;
    };
    // Three outcomes are told apart. A file that is missing, empty or has only remote places falls
    // back to the user's list without a denial. GTK's Recents entry alone counts as a real list
    // and shows only Recents. A file that is there but cannot be read falls back and sets the
    // flag.
    const QList<Case> cases{
        { "no favorites file at all", [] {}, false, { "Recents", "Desktop", "Documents" } },
        { "an empty bookmarks file",
          [] { ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), "")); },
          false,
          { "Recents", "Desktop", "Documents" } },
        { "bookmarks of remote places only",
          [] { ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), "smb://nas/share NAS\n")); },
          false,
          { "Recents", "Desktop", "Documents" } },
        { "GTK's Recents entry alone",
          [] { ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), "recent:///\n")); },
          false,
          { "Recents" } },
        { "a bookmarks file without permission",
          [] {
              ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), gtkLine(homePath("Projects"))));
              // Done after saving, since the file must exist with contents before it is made
              // unreadable.
              ASSERT_TRUE(QFile::setPermissions(gtkFile(), QFileDevice::WriteOwner));
          },
          true,
          { "Recents", "Desktop", "Documents" } },
        { "a named pipe in place of the bookmarks",
          [] {
              QDir().mkpath(QFileInfo(gtkFile()).absolutePath());
              // Opening a pipe for reading normally blocks until something opens it for writing. A
              // store that simply opened the path would hang here and not report the denial.
              ASSERT_EQ(::mkfifo(QFile::encodeName(gtkFile()).constData(), 0600), 0);
          },
          true,
          { "Recents", "Desktop", "Documents" } },
        { "a places file without permission",
          [] {
              ASSERT_TRUE(
                      FileManagerBookmarks::save(kdeFile(), FileManagerBookmarks::kdePlaces({})));
              ASSERT_TRUE(QFile::setPermissions(kdeFile(), QFileDevice::WriteOwner));
          },
          true,
          { "Recents", "Desktop", "Documents" } },
    };
    for (const Case &c : cases) {
        c.make();
        EXPECT_TRUE(defaults().setBool(FavoritesStore::syncWithFinderKey, true));
        // The defaults are kept from one round to the next, so the first store seeds the user's
        // list and the later ones reuse it.
        auto store = makeStore();
        EXPECT_EQ(store->finderAccessDenied(), c.denied) << c.what;
        EXPECT_EQ(titles(store->items()).mid(0, 3), c.titles) << c.what;
        // Removes both files so that the next case starts with neither. Deleting needs permission
        // on the folder and not on the file, so it works for the unreadable ones too; where a file
        // was not made, the call just returns false.
        QFile::remove(gtkFile());
        QFile::remove(kdeFile());
    }
}
