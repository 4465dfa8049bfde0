/*
 * Checks that a folder watcher reports changes as typed events and keeps its own list of watches
 * in step with them. The parameterized test builds a small tree, watches three of its folders,
 * applies one change and compares both the events read and the folders still watched. The second
 * test has no events and looks at the bookkeeping: the limit on watches, removal of a whole
 * subtree, and paths that can't be watched. Watches have to be in place before the change, since
 * the test expects no event for what happened earlier.
 */
#include "search/TreeWatcher.h"

#include "TestDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using platform::TreeWatcher;
using Kind = platform::TreeWatcher::Event::Kind;

namespace {

/// The kinds and paths (relative to the folder) of the events, each once.
std::set<std::pair<Kind, QString>> distinct(const QList<TreeWatcher::Event> &events,
                                            const QString &base)
{
    // A single action may raise several equal events, such as making a file and then writing to
    // it, so a set is compared and neither their number nor their order matters.
    std::set<std::pair<Kind, QString>> result;
    for (const auto &event : events)
        result.insert({ event.kind, QDir(base).relativeFilePath(QFile::decodeName(event.path)) });
    return result;
}

// The watcher takes and reports paths as encoded file name bytes, so test paths are converted here
// and event paths are decoded in distinct().
QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// One change and its outcome. The change runs after the watches are set up, and the expected paths
// are relative to the test folder.
struct EventCase
{
    const char *name;
    std::function<void(TestDir &)> change;
    std::set<std::pair<Kind, QString>> expected;
    // Compared as an ordered list, so the folders must stand in the order in which the test body
    // probes them.
    QStringList watchedAfter;
};

class TreeWatcherEvents : public testing::TestWithParam<EventCase>
{};

} // namespace

TEST_P(TreeWatcherEvents, ReportWhatChangedInWatchedFolders)
{
    TestDir dir;
    dir.makeFile("Sub/Inner/file.txt", "x");
    // This folder exists before the watches do and never gets one, so a later change inside it
    // must stay silent.
    dir.makeFile("Unwatched/file.txt", "x");
    TreeWatcher watcher;
    ASSERT_GE(watcher.descriptor(), 0);
    for (const char *folder : { "", "Sub", "Sub/Inner" })
        ASSERT_EQ(watcher.watch(bytes(dir.path(folder))), TreeWatcher::WatchResult::watched);
    // Shows that setting up left nothing queued, so what is read next comes from the change alone.
    EXPECT_TRUE(watcher.readEvents().isEmpty());

    GetParam().change(dir);
    EXPECT_EQ(distinct(watcher.readEvents(), dir.path()), GetParam().expected);
    QStringList watched;
    // The new names after the rename are probed too, to show that a watch does not silently follow
    // a folder to its new place.
    for (const char *folder : { "", "Sub", "Sub/Inner", "Renamed", "Renamed/Inner" }) {
        if (watcher.isWatching(bytes(dir.path(folder))))
            watched << folder;
    }
    EXPECT_EQ(watched, GetParam().watchedAfter);
    // Catches a watch on a folder outside the probed names, which the list above would not show.
    EXPECT_EQ(watcher.watchCount(), watched.size());
}

// Deleting a file counts as entryChanged, as FolderRemoved shows, while a watched folder that goes
// away gives folderRemoved. A new folder is reported but not watched by itself. The case names
// become test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(
        Cases, TreeWatcherEvents,
        testing::Values(EventCase{ "FileMadeAndWritten",
                                   [](TestDir &dir) { dir.makeFile("Sub/new.txt", "contents"); },
                                   { { Kind::entryChanged, "Sub/new.txt" } },
                                   { "", "Sub", "Sub/Inner" } },
                        EventCase{ "FileTouched",
                                   [](TestDir &dir) {
                                       // Only the modification time changes here, not the
                                       // contents, and that must be enough for an event.
                                       dir.setModified("Sub/Inner/file.txt",
                                                       QDateTime::currentDateTimeUtc().addDays(-1));
                                   },
                                   { { Kind::entryChanged, "Sub/Inner/file.txt" } },
                                   { "", "Sub", "Sub/Inner" } },
                        EventCase{ "FolderMade",
                                   [](TestDir &dir) { dir.makeFolder("Sub/Inner/New"); },
                                   { { Kind::folderAdded, "Sub/Inner/New" } },
                                   { "", "Sub", "Sub/Inner" } },
                        EventCase{ "FolderRenamed",
                                   [](TestDir &dir) {
                                       // Sub/Inner gets no event of its own, yet its watch goes
                                       // along with that of Sub, so whoever handles folderAdded
                                       // has to watch the moved tree anew.
                                       QDir().rename(dir.path("Sub"), dir.path("Renamed"));
                                   },
                                   { { Kind::folderRemoved, "Sub" },
                                     { Kind::folderAdded, "Renamed" } },
                                   { "" } },
                        EventCase{ "FolderRemoved",
                                   [](TestDir &dir) { QDir(dir.path("Sub")).removeRecursively(); },
                                   { { Kind::entryChanged, "Sub/Inner/file.txt" },
                                     { Kind::folderRemoved, "Sub/Inner" },
                                     { Kind::folderRemoved, "Sub" } },
                                   { "" } },
                        EventCase{ "InAnUnwatchedFolder",
                                   [](TestDir &dir) { dir.makeFile("Unwatched/new.txt", "x"); },
                                   {},
                                   { "", "Sub", "Sub/Inner" } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(TreeWatcher, UnwatchesAWholeTreeAndKeepsToItsBudget)
{
    TestDir dir;
    for (const char *folder : { "a/b", "ab", "c" })
        dir.makeFolder(folder);
    // The budget of four is used up exactly by the four folders below, so the next new folder has
    // to be turned down.
    TreeWatcher watcher(4);
    for (const char *folder : { "a", "a/b", "ab", "c" })
        ASSERT_EQ(watcher.watch(bytes(dir.path(folder))), TreeWatcher::WatchResult::watched);
    EXPECT_EQ(watcher.watch(bytes(dir.path("c"))), TreeWatcher::WatchResult::watched)
            << "watching again costs nothing";
    EXPECT_EQ(watcher.watch(bytes(dir.path())), TreeWatcher::WatchResult::exhausted);

    // The tree is matched by whole path parts: "a" covers "a/b" but not "ab", although "ab" begins
    // with the same letter.
    watcher.unwatchTree(bytes(dir.path("a")));
    EXPECT_FALSE(watcher.isWatching(bytes(dir.path("a"))));
    EXPECT_FALSE(watcher.isWatching(bytes(dir.path("a/b"))));
    EXPECT_TRUE(watcher.isWatching(bytes(dir.path("ab")))) << "a sibling with a longer name";
    // Four watches less "a" and "a/b" leave "ab" and "c". With two places free again, the refusals
    // below can't come from the budget.
    EXPECT_EQ(watcher.watchCount(), 2);
    EXPECT_EQ(watcher.watch(bytes(dir.path("missing"))), TreeWatcher::WatchResult::unwatchable);
    EXPECT_EQ(watcher.watch(bytes(dir.makeFile("file.txt"))),
              TreeWatcher::WatchResult::unwatchable);
    EXPECT_GT(TreeWatcher::defaultBudget(), 0);
}
