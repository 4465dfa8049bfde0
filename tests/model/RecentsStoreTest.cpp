/*
 * Checks the list of recent files from the query's set-up to the published entries. The store
 * configures the query it is given, starts it once and turns each set of results into file
 * entries, leaving out unwanted paths and stopping at a limit. Cases with a fake query feed
 * results by hand to pin down the filter; those with a real query crawl files made below the test
 * home, while the manual clock moves time forward.
 */
#include "RecentsStore.h"
#include "search/MetadataQuery.h"
#include "testing/ManualClock.h"

#include "TestDir.h"
#include "TestEnvironment.h"
#include "testing/FakeMetadataQuery.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::FakeMetadataQuery;
using platform::MetadataItem;
using platform::MetadataQuery;

namespace {

QString homePath(const QString &relative)
{
    return TestEnvironment::home() + '/' + relative;
}

// Creates a file of 8 bytes, the length of "contents", on which the size checks below rely.
QString makeHomeFile(const QString &relative, const QDateTime &modified)
{
    const QString path = homePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contents");
    file.close();
    // The time is set through a second opening, after the contents have been written and closed,
    // because a later write would set the modification time to the present again.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite)
                && file.setFileTime(modified, QFile::FileModificationTime));
    return path;
}

// Writes the desktop's list of recently used files, from which the real query takes the time of
// last use. Times are stored in whole seconds.
void writeRecentlyUsed(const QList<std::pair<QString, QDateTime>> &opened)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n";
    for (const auto &[path, when] : opened) {
        xml += "<bookmark href=\"" + QUrl::fromLocalFile(path).toEncoded() + "\" visited=\""
               + when.toString(Qt::ISODate).toUtf8() + "\"/>\n";
    }
    xml += "</xbel>\n";
    QFile file(TestEnvironment::dataHome() + "/recently-used.xbel");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
}

QStringList relativePaths(const QList<FileEntry> &entries)
{
    QStringList paths;
    // Making a path relative strips its trailing slash, so the slash is put back from the URL;
    // this is how a package shows up as "Tool.app/".
    for (const auto &entry : entries)
        paths << QDir(TestEnvironment::home()).relativeFilePath(entry.url.toLocalFile())
                         + (entry.url.path().endsWith('/') ? "/" : "");
    return paths;
}

/// Lets the query see the kernel's events and its gathering time pass, in
/// virtual time, until the predicate holds.
bool settle(platform::ManualClock &clock, const std::function<bool()> &predicate)
{
    // The number of rounds is bounded, so a change that never arrives ends in a failed assertion
    // and not in an endless wait.
    for (int round = 0; round < 100; ++round) {
        if (clock.runUntil(predicate, 50))
            return true;
        // Virtual time stands still by itself, so an update held back for this long would not be
        // delivered without moving the clock.
        clock.advance(MetadataQuery::updateLatency);
    }
    return false;
}

class RecentsStoreTest : public testing::Test
{
protected:
    platform::ManualClock clock;
    QDateTime now{ QDateTime::currentDateTimeUtc() };
};

} // namespace

TEST_F(RecentsStoreTest, QueryIsConfiguredAndStartsOnce)
{
    // The cut-off comes from the main queue's clock.
    const QDateTime pinned(QDate(2031, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // Set before the store is built, because the constructor already works out the cut-off; it is
    // checked below before start() is called.
    clock.setCurrentDate(pinned);
    auto owned = std::make_unique<FakeMetadataQuery>();
    // Taken before ownership moves to the store. Moving the pointer leaves the object where it is,
    // so the reference stays valid as long as the store keeps the query.
    auto &query = *owned;
    RecentsStore store(std::move(owned));
    ASSERT_TRUE(query.contentChangedSince());
    // 31,536,000 seconds are 365 days of 86,400 seconds, so the pinned time gives a cut-off of 6
    // May 2030, 07:08:09 UTC.
    EXPECT_EQ(*query.contentChangedSince(), pinned.addSecs(-31'536'000));
    EXPECT_EQ(query.searchScopes(), QStringList({ TestEnvironment::home() }));
    ASSERT_EQ(query.sortDescriptors().size(), 2);
    EXPECT_EQ(query.sortDescriptors()[0].attribute,
              platform::MetadataSortDescriptor::Attribute::lastUsedDate);
    EXPECT_FALSE(query.sortDescriptors()[1].ascending);

    QSignalSpy active(&store, &RecentsStore::isActiveChanged);
    EXPECT_FALSE(store.isActive());
    store.start();
    // The second start changes nothing: the store reports one change to active and the query
    // gathers once.
    store.start();
    EXPECT_TRUE(store.isActive());
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(query.gatherCount(), 1);
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(RecentsStoreTest, LeavesOutLibraryTrashDotNamesAndPlainFolders)
{
    const QString home = TestEnvironment::home();
    for (const char *relative :
         { "Library/Caches/cache.db", "Documents/Library/kept.txt", "Documents/.Trash/deleted.txt",
           "Documents/.secret", "Documents/visible.txt" })
        makeHomeFile(relative, now);
    QDir().mkpath(homePath("Plain Folder"));
    QDir().mkpath(homePath("Tool.app/Contents"));

    auto owned = std::make_unique<FakeMetadataQuery>();
    auto &query = *owned;
    RecentsStore store(std::move(owned));
    QSignalSpy published(&store, &RecentsStore::entriesChanged);
    store.start();
    QList<MetadataItem> results;
    // Library counts only directly below the home folder, so Documents/Library/kept.txt stays,
    // while a name with a leading dot excludes a path at any depth shown here. The plain folder
    // goes but the package stays. The last path does not exist and stays too.
    for (const char *relative :
         { "Library/Caches/cache.db", "Documents/Library/kept.txt", "Documents/.Trash/deleted.txt",
           "Documents/.secret", "Plain Folder", "Tool.app", "Documents/visible.txt",
           "Gone/never-existed.txt" })
        results.append({ homePath(relative), std::nullopt, now });
    // A result without a path is dropped.
    results.append({ QString(), std::nullopt, now });
    query.setResults(results);

    EXPECT_EQ(published.count(), 1) << "one write per notification";
    EXPECT_EQ(relativePaths(store.entries()),
              QStringList({ "Documents/Library/kept.txt", "Tool.app/", "Documents/visible.txt",
                            "Gone/never-existed.txt" }));
    const FileEntry &package = store.entries()[1];
    EXPECT_TRUE(package.isDirectory);
    // A package is presented as a single item whose contents are not added up, so its size is
    // zero.
    EXPECT_EQ(package.size, 0);
    const FileEntry &file = store.entries()[2];
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.size, 8);
    EXPECT_EQ(file.kind, QString("plain text document"));
    ASSERT_TRUE(file.modified);
    // Allows a second of difference between the time that was set and the one read back from the
    // file system.
    EXPECT_LE(qAbs(file.modified->secsTo(now)), 1);
    EXPECT_TRUE(file.added.has_value());
    // An item that cannot be read still gets an entry, with nothing known.
    const FileEntry &gone = store.entries()[3];
    EXPECT_EQ(gone, (FileEntry{ QUrl::fromLocalFile(homePath("Gone/never-existed.txt")), false,
                                std::nullopt, std::nullopt, 0, std::nullopt }));
}

TEST_F(RecentsStoreTest, ListsTheFirstHundredAcceptableResults)
{
    auto owned = std::make_unique<FakeMetadataQuery>();
    auto &query = *owned;
    RecentsStore store(std::move(owned));
    store.start();
    QList<MetadataItem> results;
    for (int i = 0; i < 150; ++i) {
        // Every third result is a dot file, which does not count.
        const QString name = (i % 3 == 0 ? ".hidden-%1" : "file-%1");
        // The numbers divisible by 3 are hidden, 50 out of 150, which leaves exactly 100 names
        // from file-001 to file-149. Were the list cut before filtering, the first 100 results
        // would yield only 66 entries. The paths do not exist, which does not keep them out.
        results.append({ "/nowhere/" + name.arg(i, 3, 10, QChar('0')), std::nullopt, now });
    }
    query.setResults(results);
    ASSERT_EQ(store.entries().size(), RecentsStore::resultLimit);
    EXPECT_EQ(store.entries().first().url.fileName(), "file-001");
    EXPECT_EQ(store.entries().last().url.fileName(), "file-149");
}

TEST_F(RecentsStoreTest, CrawledHomeOrderedByUseWithinTheYear)
{
    makeHomeFile("Documents/report.txt", now.addDays(-20));
    makeHomeFile("Documents/notes.txt", now.addDays(-2));
    makeHomeFile("Documents/opened.txt", now.addDays(-100));
    makeHomeFile("Documents/ancient.txt", now.addDays(-366));
    makeHomeFile("Library/Preferences/settings.plist", now);
    // Use and change are separate. The file opened yesterday comes first although it was changed
    // 100 days ago; the ancient one was used just now but changed 366 days ago, past the cut-off
    // of 365, and stays out.
    writeRecentlyUsed({ { homePath("Documents/opened.txt"), now.addDays(-1) },
                        { homePath("Documents/ancient.txt"), now } });

    RecentsStore store(std::make_unique<MetadataQuery>());
    store.start();
    ASSERT_TRUE(clock.runUntil([&] { return !store.entries().isEmpty(); }));
    EXPECT_EQ(
            relativePaths(store.entries()),
            QStringList({ "Documents/opened.txt", "Documents/notes.txt", "Documents/report.txt" }));

    // A file changed after the start appears with the next update, which
    // comes from the folders' kernel events without a new crawl.
    ASSERT_TRUE(store.query().isFollowingChanges());
    makeHomeFile("Desktop/new.txt", now);
    ASSERT_TRUE(settle(clock, [&] { return store.entries().size() == 4; }));
    // The new file comes second although it was changed later than the other was used: a recorded
    // last use ranks ahead, and the time of change decides among the rest.
    EXPECT_EQ(relativePaths(store.entries()).mid(0, 2),
              QStringList({ "Documents/opened.txt", "Desktop/new.txt" }));
}

TEST_F(RecentsStoreTest, TheMainThreadSeesOnlyTheHundredResults)
{
    // Every file is one second older than the one before, so file-0 must lead the list and the cut
    // falls within a known order.
    for (int i = 0; i < 150; ++i)
        makeHomeFile(QStringLiteral("Documents/file-%1.txt").arg(i), now.addSecs(-i));
    // The newest file of all, but hidden. It would take the first place, or one of the hundred, if
    // the filter ran after the cut.
    makeHomeFile(".hidden-but-newest.txt", now.addSecs(10));

    RecentsStore store(std::make_unique<MetadataQuery>());
    store.start();
    ASSERT_TRUE(clock.runUntil([&] { return !store.entries().isEmpty(); }));
    // This looks at the query's own results and not at the store's entries, so it shows that the
    // limit was applied before anything was handed over.
    EXPECT_EQ(store.query().results().size(), RecentsStore::resultLimit)
            << "filtered and cut on the worker";
    ASSERT_EQ(store.entries().size(), RecentsStore::resultLimit);
    EXPECT_EQ(relativePaths(store.entries()).first(), "Documents/file-0.txt");
    EXPECT_EQ(store.entries().first().size, 8) << "read on the worker as well";
    EXPECT_EQ(store.entries().first().kind, QString("plain text document"));
}

TEST(RecentsStorePackages, PackagesAreFoldersWithAPackageExtension)
{
    TestDir dir;
    dir.makeFolder("Editor.app");
    dir.makeFolder("Plugin.BUNDLE");
    dir.makeFolder("Version 1.2");
    dir.makeFolder(".app");
    dir.makeFile("archive.pkg");
    // The extension is compared without regard to case, and the path must be an existing folder.
    // "Version 1.2" has the extension "2", which marks no package, and ".app" is a hidden name
    // with nothing in front of the extension. The .pkg is a file, and the last path does not
    // exist.
    EXPECT_TRUE(RecentsStore::isPackage(dir.path("Editor.app")));
    EXPECT_TRUE(RecentsStore::isPackage(dir.path("Plugin.BUNDLE")));
    EXPECT_FALSE(RecentsStore::isPackage(dir.path("Version 1.2")));
    EXPECT_FALSE(RecentsStore::isPackage(dir.path(".app")));
    EXPECT_FALSE(RecentsStore::isPackage(dir.path("archive.pkg")));
    EXPECT_FALSE(RecentsStore::isPackage(dir.path("Missing.app")));
}
