/*
 * Runs a DirectoryWatcher over temporary folders and checks when its tick counter moves and which
 * kernel watches it holds. A typical test calls watch(), makes a file, lets the clock run until
 * the kernel's queue is drained and then reads tick(). Watches are counted against a baseline
 * taken before the test body, so those held elsewhere do not matter. A second group posts
 * folder-change notifications instead and checks which URLs count as the watched folder.
 */
#include "DirectoryWatcher.h"
#include "FolderDidChange.h"
#include "InotifyProbe.h"
#include "TestDir.h"
#include "core/NotificationCenter.h"
#include "testing/ManualClock.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using platform::ManualClock;

namespace {

/// A watcher on real temporary folders under virtual time. Kernel events are
/// real, so a test waits until the inotify instance has been drained (the
/// events reached the watcher) before it asserts exact counts.
class DirectoryWatcherTest : public testing::Test
{
protected:
    // Taken once the fixture's members exist but before any watch() call, so whatever the test
    // opens afterwards counts as new.
    void SetUp() override { m_baseline = InotifyProbe::openWatches(); }

    /// The single kernel watch the test's watchers hold now, or 0.
    quint64 watcherWatch() const
    {
        // Two open watches give 0 just as none does. A caller that asserts a non-zero result
        // thereby asserts that exactly one is open.
        const auto opened = InotifyProbe::openedSince(m_baseline);
        return opened.size() == 1 ? *opened.begin() : 0;
    }

    /// Makes an entry in the folder and waits until the watcher has read
    /// the events it caused.
    void makeEntryAndDeliver(const QString &relative)
    {
        // Works only while exactly one watch is open, and fails otherwise, because the queue to
        // wait for is found through that watch.
        const quint64 watch = watcherWatch();
        ASSERT_NE(watch, 0U);
        const int instance = InotifyProbe::instanceOf(watch);
        dir.makeFile(relative);
        // Without this check, an event that had not arrived yet would look like a drained queue,
        // and the wait below would end before the watcher had seen anything.
        ASSERT_GT(InotifyProbe::unreadBytes(instance), 0) << "the kernel queues at once";
        ASSERT_TRUE(m_clock.runUntil([&] { return InotifyProbe::unreadBytes(instance) == 0; }));
    }

    // The order of these members matters. The clock is built first and destroyed last, so the
    // watcher lives wholly under virtual time, and the folder outlives the watcher that watches
    // it.
    ManualClock m_clock;
    TestDir dir;
    DirectoryWatcher watcher;
    QSet<quint64> m_baseline;
};

TEST_F(DirectoryWatcherTest, StartsIdleAtZero)
{
    EXPECT_EQ(watcher.tick(), 0);
    EXPECT_FALSE(watcher.watchedURL().has_value());
}

TEST_F(DirectoryWatcherTest, WatchingTheSameURLAgainKeepsItsWatch)
{
    watcher.watch(dir.url());
    const quint64 watch = watcherWatch();
    ASSERT_NE(watch, 0U);
    watcher.watch(dir.url());
    // Gives a deferred close or reopen the chance to happen before the watch is compared with the
    // first one.
    m_clock.runPending();
    EXPECT_EQ(InotifyProbe::openedSince(m_baseline), QSet<quint64>{ watch });
    EXPECT_EQ(watcher.watchedURL(), dir.url());

    makeEntryAndDeliver(QStringLiteral("a"));
    EXPECT_EQ(watcher.tick(), 1) << "the kept source still delivers";
}

// The new watch is open before the old one is closed, so for a moment there are two. The old one
// goes when pending work runs, which is why the test must call runPending() before it can ask for
// a single watch.
TEST_F(DirectoryWatcherTest, SwitchingFoldersClosesOnlyTheOldWatchLater)
{
    dir.makeFolder(QStringLiteral("A"));
    dir.makeFolder(QStringLiteral("B"));
    watcher.watch(dir.url(QStringLiteral("A")));
    const quint64 a = watcherWatch();
    watcher.watch(dir.url(QStringLiteral("B")));
    const auto both = InotifyProbe::openedSince(m_baseline);
    EXPECT_EQ(both.size(), 2) << "A is closed by its cancellation handler, not inside watch()";
    m_clock.runPending();

    const quint64 b = watcherWatch();
    ASSERT_NE(b, 0U);
    EXPECT_NE(a, b);
    EXPECT_EQ(watcher.watchedURL(), dir.url(QStringLiteral("B")));

    // Made before the file in B, so if A were still watched its event would add a bump, at the
    // latest when the window ends. Advancing by 1 s goes well past that end.
    dir.makeFile(QStringLiteral("A/ignored"));
    makeEntryAndDeliver(QStringLiteral("B/seen"));
    EXPECT_EQ(watcher.tick(), 1);
    m_clock.advance(1s);
    EXPECT_EQ(watcher.tick(), 1) << "nothing from A";
    EXPECT_EQ(InotifyProbe::openedSince(m_baseline), QSet<quint64>{ b });
}

// The first event bumps to 1 and opens a 30 ms window. Events at 10 ms and 20 ms fall inside it
// and only mark that one more bump is due. At 29 ms the counter is still 1, and at 30 ms it
// becomes 2, one bump for both events.
TEST_F(DirectoryWatcherTest, ABurstWithinTheWindowBumpsOnceAtOnceAndOnceAtItsEnd)
{
    QSignalSpy spy(&watcher, &DirectoryWatcher::tickChanged);
    watcher.watch(dir.url());
    makeEntryAndDeliver(QStringLiteral("1"));
    EXPECT_EQ(watcher.tick(), 1) << "the first event bumps at once";
    m_clock.advance(10ms);
    makeEntryAndDeliver(QStringLiteral("2"));
    m_clock.advance(10ms);
    makeEntryAndDeliver(QStringLiteral("3"));
    EXPECT_EQ(watcher.tick(), 1);
    m_clock.advance(9ms);
    EXPECT_EQ(watcher.tick(), 1);
    m_clock.advance(1ms);
    EXPECT_EQ(watcher.tick(), 2) << "one more bump when the 30 ms window ends";
    m_clock.advance(1s);
    EXPECT_EQ(watcher.tick(), 2);
    // Must hold before the second signal is read by index. That signal carries the new counter
    // value.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toLongLong(), 2);
}

TEST_F(DirectoryWatcherTest, EventsFurtherApartThanTheWindowBumpOnceEach)
{
    watcher.watch(dir.url());
    for (int i = 1; i <= 3; ++i) {
        makeEntryAndDeliver(QString::number(i));
        EXPECT_EQ(watcher.tick(), i);
        // 40 ms is longer than the 30 ms window, so the window has closed and the next event
        // counts as a first one again.
        m_clock.advance(40ms);
        EXPECT_EQ(watcher.tick(), i) << "a window without further events adds nothing";
    }
}

// The second event falls into the window opened by the first, so a bump is still due when stop()
// is called. Stopping drops the URL and the watch but does not cancel that bump.
TEST_F(DirectoryWatcherTest, AWindowRunningAtStopStillEndsOnSchedule)
{
    watcher.watch(dir.url());
    makeEntryAndDeliver(QStringLiteral("1"));
    makeEntryAndDeliver(QStringLiteral("2"));
    watcher.stop();
    EXPECT_FALSE(watcher.watchedURL().has_value());
    m_clock.advance(30ms);
    EXPECT_EQ(watcher.tick(), 2) << "the counter keeps its value and the window its bump";
    EXPECT_TRUE(InotifyProbe::openedSince(m_baseline).isEmpty());
}

TEST_F(DirectoryWatcherTest, DeletingTheWatchedFolderBumpsOnce)
{
    const auto path = dir.makeFolder(QStringLiteral("doomed"));
    watcher.watch(dir.url(QStringLiteral("doomed")));
    // Looked up while the watch is still open; after the folder is removed, the watch may no
    // longer be there to lead to its instance.
    const int instance = InotifyProbe::instanceOf(watcherWatch());
    ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(m_clock.runUntil([&] { return InotifyProbe::unreadBytes(instance) == 0; }));
    EXPECT_EQ(watcher.tick(), 1);
    m_clock.advance(1s);
    // The condition never holds, so this just keeps the loop turning and gives a late event the
    // chance to cause a second bump.
    m_clock.runUntil([] { return false; }, 50);
    EXPECT_EQ(watcher.tick(), 1);
    EXPECT_EQ(watcher.watchedURL(), dir.url().resolved(QUrl(QStringLiteral("doomed/"))))
            << "the source is kept until the next watch or stop";
}

TEST_F(DirectoryWatcherTest, DestroyingAWatcherClosesEveryWatchItOpened)
{
    dir.makeFolder(QStringLiteral("A"));
    auto other = std::make_unique<DirectoryWatcher>();
    other->watch(dir.url(QStringLiteral("A")));
    // Switching leaves the first watch waiting to be closed, as shown above. The watcher is then
    // destroyed before that work has run, so the closing must not depend on the watcher still
    // being there.
    other->watch(dir.url());
    other.reset();
    m_clock.runPending();
    EXPECT_TRUE(InotifyProbe::openedSince(m_baseline).isEmpty())
            << "also the one whose cancellation was still pending";
}

// The browser's watcher and a column's watch the same folder through one
// kernel watch, and either may stop without the other noticing.
TEST_F(DirectoryWatcherTest, WatchersOfOneFolderShareItsKernelWatch)
{
    DirectoryWatcher column;
    watcher.watch(dir.url());
    column.watch(dir.url());
    // Non-zero only if exactly one watch is open, so two separate watches would fail the next
    // line.
    const quint64 shared = watcherWatch();
    ASSERT_NE(shared, 0U) << "one kernel watch for both";

    makeEntryAndDeliver(QStringLiteral("1"));
    EXPECT_EQ(watcher.tick(), 1);
    EXPECT_EQ(column.tick(), 1);

    // The watch must survive the first stop, with the same identity, and keep serving the other
    // watcher. Only the second stop may close it.
    column.stop();
    m_clock.advance(1s);
    EXPECT_EQ(InotifyProbe::openedSince(m_baseline), QSet<quint64>{ shared });
    makeEntryAndDeliver(QStringLiteral("2"));
    EXPECT_EQ(watcher.tick(), 2);
    EXPECT_EQ(column.tick(), 1);

    watcher.stop();
    m_clock.advance(1s);
    EXPECT_TRUE(InotifyProbe::openedSince(m_baseline).isEmpty()) << "gone with the last";
}

// One posted notification and the number of bumps it must cause.
struct NotificationCase
{
    const char *name;
    const char *watched; // relative to the test folder; "" for none
    bool stopFirst;
    // A function and not a value, because the table is built before any fixture, and with it the
    // temporary folder, exists. The lambdas capture nothing, so they convert to this pointer type.
    QVariant (*object)(const TestDir &);
    qint64 ticks;
};

class DirectoryWatcherNotificationTest : public DirectoryWatcherTest,
                                         public testing::WithParamInterface<NotificationCase>
{};

TEST_P(DirectoryWatcherNotificationTest, BumpsInALaterTaskForTheWatchedFolderOnly)
{
    const auto &c = GetParam();
    // The folders are made before watch() is called, so making them causes no event that would be
    // counted.
    dir.makeFolder(QStringLiteral("watched"));
    dir.makeFolder(QStringLiteral("other"));
    dir.makeFolder(QStringLiteral("locked"));
    // With mode 0 the folder cannot be opened for watching, so a bump in that case can come only
    // from the notification.
    dir.setPermissions(QStringLiteral("locked"), 0);
    // An empty string starts with its terminating zero, so nothing is watched in that case.
    if (*c.watched)
        watcher.watch(dir.url().resolved(QUrl(QString::fromLatin1(c.watched))));
    if (c.stopFirst)
        watcher.stop();

    // Posted straight to the centre, so the object can also be missing or of the wrong type, which
    // a helper taking a URL could not send.
    platform::NotificationCenter::defaultCenter().post(quaddleFolderDidChange(), c.object(dir));
    EXPECT_EQ(watcher.tick(), 0) << "never inside the posting call";
    m_clock.runPending();
    EXPECT_EQ(watcher.tick(), c.ticks);
    m_clock.advance(1s);
    EXPECT_EQ(watcher.tick(), c.ticks) << "no window follows a notification";
}

// resolved() already removes dot segments, so "other/../watched/" reaches the watcher as
// "watched/". These cases do not show that the watcher resolves dots itself; those made with
// written() do.
QVariant url(const TestDir &dir, const char *relative)
{
    return QVariant::fromValue(dir.url().resolved(QUrl(QString::fromLatin1(relative))));
}

/// The URL with the relative part appended as written, dot segments kept.
QVariant written(const TestDir &dir, const char *relative)
{
    return QVariant::fromValue(QUrl(dir.url().toString() + QString::fromLatin1(relative)));
}

// "watched/sub/.." must match although no "sub" folder is made, so dot segments are resolved in
// the text and not on disk. "watched/.." leads to the parent and must not match. A folder that is
// missing or cannot be opened still gets its bump, as only its URL is compared.
INSTANTIATE_TEST_SUITE_P(
        Cases, DirectoryWatcherNotificationTest,
        testing::Values(
                NotificationCase{ "same", "watched/", false,
                                  [](const TestDir &d) { return url(d, "watched/"); }, 1 },
                NotificationCase{ "singleDot", "watched/", false,
                                  [](const TestDir &d) { return url(d, "watched/./"); }, 1 },
                NotificationCase{ "doubleDot", "watched/", false,
                                  [](const TestDir &d) { return url(d, "other/../watched/"); }, 1 },
                NotificationCase{ "writtenSingleDot", "watched/", false,
                                  [](const TestDir &d) { return written(d, "watched/./"); }, 1 },
                NotificationCase{ "endingInASingleDot", "watched/", false,
                                  [](const TestDir &d) { return written(d, "watched/."); }, 1 },
                NotificationCase{ "endingInADoubleDot", "watched/", false,
                                  [](const TestDir &d) { return written(d, "watched/sub/.."); },
                                  1 },
                NotificationCase{ "endingInADoubleDotAboveIt", "watched/", false,
                                  [](const TestDir &d) { return written(d, "watched/.."); }, 0 },
                NotificationCase{ "anotherFolder", "watched/", false,
                                  [](const TestDir &d) { return url(d, "other/"); }, 0 },
                // Standardizing resolves dot segments only; a trailing slash
                // still makes a different URL.
                NotificationCase{ "withoutTrailingSlash", "watched/", false,
                                  [](const TestDir &d) { return url(d, "watched"); }, 0 },
                NotificationCase{ "noObject", "watched/", false,
                                  [](const TestDir &) { return QVariant(); }, 0 },
                NotificationCase{ "pathAsText", "watched/", false,
                                  [](const TestDir &d) { return QVariant(d.path("watched/")); },
                                  0 },
                NotificationCase{ "afterStop", "watched/", true,
                                  [](const TestDir &d) { return url(d, "watched/"); }, 0 },
                NotificationCase{ "nothingWatched", "", false,
                                  [](const TestDir &d) { return url(d, "watched/"); }, 0 },
                NotificationCase{ "missingFolder", "missing/", false,
                                  [](const TestDir &d) { return url(d, "missing/"); }, 1 },
                NotificationCase{ "unreadableFolder", "locked/", false,
                                  [](const TestDir &d) { return url(d, "locked/"); }, 1 }),
        [](const auto &info) { return std::string(info.param.name); });

// Without a kernel watch the posts are the only source of bumps. Two posts of the same URL before
// the clock runs still give two, so notifications are not merged the way kernel events within a
// window are.
TEST_F(DirectoryWatcherTest, AFolderThatCannotBeOpenedStaysNamedWithoutAWatch)
{
    watcher.watch(dir.url().resolved(QUrl(QStringLiteral("missing/"))));
    EXPECT_TRUE(watcher.watchedURL().has_value());
    EXPECT_TRUE(InotifyProbe::openedSince(m_baseline).isEmpty());
    postFolderDidChange(dir.url().resolved(QUrl(QStringLiteral("missing/"))));
    postFolderDidChange(dir.url().resolved(QUrl(QStringLiteral("missing/"))));
    m_clock.runPending();
    EXPECT_EQ(watcher.tick(), 2) << "each post gives one bump";
}

} // namespace
