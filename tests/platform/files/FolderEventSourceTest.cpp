/*
 * Checks folder watching against the real kernel. The tests change a temporary folder, run a
 * manual clock until the queue of the process's shared inotify descriptor is empty, and then count
 * handler calls. A watch number from open() feeds a source, which gets its handlers and is then
 * resumed; the number is handed back with close() separately from the source's own end. Since one
 * descriptor serves all the folders, the tests also pin down how watchers are kept apart when they
 * share a folder, cancel, or lose it.
 */
#include "files/FolderEventSource.h"
#include "TestDir.h"
#include "files/InotifyWatches.h"
#include "testing/ManualClock.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/ioctl.h>

using platform::FolderEventSource;
using platform::ManualClock;

namespace {

/// What the kernel queued and no source has read yet.
int unreadBytes()
{
    // FIONREAD gives the size of the queued records without consuming them, so asking does not
    // disturb the source under test. A failed call gives -1, which deliver() treats like an empty
    // queue.
    int bytes = 0;
    const int descriptor = platform::InotifyWatches::shared().descriptor();
    return ::ioctl(descriptor, FIONREAD, &bytes) == 0 ? bytes : -1;
}

/// Waits until the sources have read what the kernel queued; false when the
/// change queued nothing.
bool deliver(ManualClock &clock)
{
    // This has to be asked before the clock runs: afterwards an empty queue could mean either that
    // the records were read or that there were none. The kernel queues a record during the file
    // operation itself, so nothing needs waiting for here.
    if (unreadBytes() <= 0)
        return false;
    // Success means only that the bytes were read, not that a handler ran. The tests therefore
    // check their counters separately.
    return clock.runUntil([] { return unreadBytes() == 0; });
}

// Gives each test a fresh folder with one resumed source on it, and counts that source's events
// and cancellations.
class FolderEventSourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // When this fails, the test body is skipped but TearDown still runs, so close() is then
        // given -1.
        m_watch = FolderEventSource::open(dir.path());
        ASSERT_GE(m_watch, 0);
        m_source = std::make_unique<FolderEventSource>(m_watch);
        m_source->setEventHandler([this] { ++m_events; });
        m_source->setCancelHandler([this] { ++m_cancellations; });
        m_source->resume();
    }
    void TearDown() override
    {
        // The source goes before the number it was built on is closed.
        m_source.reset();
        FolderEventSource::close(m_watch);
    }

    // The leading :: is needed because this member hides the free function of the same name; an
    // unqualified call with an argument would not compile.
    bool deliver() { return ::deliver(m_clock); }

    ManualClock m_clock;
    TestDir dir;
    int m_watch{ -1 };
    std::unique_ptr<FolderEventSource> m_source;
    int m_events{ 0 };
    int m_cancellations{ 0 };
};

TEST_F(FolderEventSourceTest, ReportsTheFoldersOwnChanges)
{
    // The counter follows deliveries rather than kernel records, which is why each step below
    // raises it by exactly one.
    dir.makeFile(QStringLiteral("new"));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 1);

    ASSERT_TRUE(
            QFile::rename(dir.path(QStringLiteral("new")), dir.path(QStringLiteral("renamed"))));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 2) << "both halves of a rename arrive as one delivery";

    // The empty name stands for the test folder itself. A chmod queues an attribute record even
    // when the mode stays the same.
    ASSERT_TRUE(dir.setPermissions(QString(), 0755));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 3) << "the folder's own attributes";

    ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("renamed"))));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 4);
}

TEST_F(FolderEventSourceTest, IgnoresChangesInsideTheEntries)
{
    dir.makeFile(QStringLiteral("file"));
    ASSERT_TRUE(deliver());
    ASSERT_EQ(m_events, 1);

    // A watch on a folder also gets attribute records for its entries, so this one is queued and
    // read, yet the count checked at the end is still 1: the source has to drop it after reading.
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("file"), 0600));
    ASSERT_TRUE(deliver()) << "the kernel reports an entry's attributes";
    QFile file(dir.path(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    // Closing flushes QFile's buffer, so the write has reached the kernel before the queue is
    // checked.
    file.close();
    EXPECT_FALSE(deliver()) << "writing into a file is not asked for";
    EXPECT_EQ(m_events, 1);
}

TEST_F(FolderEventSourceTest, CancelStopsAtOnceAndRunsTheHandlerLater)
{
    // Neither call may run the cancel handler directly, and the second must not add another run:
    // the count is 0 here and 1 once the clock has run.
    m_source->cancel();
    m_source->cancel();
    EXPECT_EQ(m_cancellations, 0);
    dir.makeFile(QStringLiteral("late"));
    // The predicate does not come true, so the clock runs on to its limit. That leaves time for an
    // unwanted event to show up, without relying on the queue being read.
    m_clock.runUntil([] { return false; }, 50);
    EXPECT_EQ(m_cancellations, 1);
    EXPECT_EQ(m_events, 0);
    EXPECT_TRUE(m_source->isCancelled());
}

TEST_F(FolderEventSourceTest, TheHandlerMayCancelItsOwnSource)
{
    // Replaces the fixture's handler on a source that is already resumed; the new one must be the
    // one that runs.
    m_source->setEventHandler([this] {
        ++m_events;
        m_source->cancel();
    });
    dir.makeFile(QStringLiteral("one"));
    ASSERT_TRUE(deliver());
    // The cancellation is still pending when the event handler returns, so it needs another turn
    // of the clock before it can be counted.
    m_clock.runPending();
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(m_cancellations, 1);
}

// Watchers of one folder share the kernel's watch of it.
TEST_F(FolderEventSourceTest, WatchersOfOneFolderComeAndGoIndependently)
{
    // inotify returns the same kernel watch when one folder is added twice, so the differing
    // numbers must be the class's own, one for each open().
    const int otherWatch = FolderEventSource::open(dir.path());
    ASSERT_GE(otherWatch, 0);
    ASSERT_NE(otherWatch, m_watch);
    auto other = std::make_unique<FolderEventSource>(otherWatch);
    int otherEvents = 0;
    other->setEventHandler([&] { ++otherEvents; });
    other->resume();

    dir.makeFile(QStringLiteral("one"));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(otherEvents, 1);

    // The first watcher goes; the second still hears the folder.
    m_source->cancel();
    m_clock.runPending();
    FolderEventSource::close(m_watch);
    // The repeated close must have no effect. If each call gave up one share of the kernel's
    // watch, two closes would use up both shares, and the other watcher would miss the next file.
    FolderEventSource::close(m_watch);
    dir.makeFile(QStringLiteral("two"));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(otherEvents, 2);

    // And when it goes as well, a new watcher of the folder starts afresh.
    other.reset();
    FolderEventSource::close(otherWatch);
    // Stored in the fixture's member so that TearDown closes the new number. The event count
    // carries on from 1, while the other watcher's stays at 2.
    m_watch = FolderEventSource::open(dir.path());
    ASSERT_GE(m_watch, 0);
    m_source = std::make_unique<FolderEventSource>(m_watch);
    m_source->setEventHandler([this] { ++m_events; });
    m_source->resume();
    dir.makeFile(QStringLiteral("three"));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 2);
    EXPECT_EQ(otherEvents, 2);
}

TEST_F(FolderEventSourceTest, OnlyTheChangedFoldersWatchersHearOfIt)
{
    // Declared before the source, so the folder outlives it. Records for both folders arrive
    // through the same descriptor and have to be sorted by folder.
    TestDir elsewhere;
    const int otherWatch = FolderEventSource::open(elsewhere.path());
    ASSERT_GE(otherWatch, 0);
    FolderEventSource other(otherWatch);
    int otherEvents = 0;
    other.setEventHandler([&] { ++otherEvents; });
    other.resume();

    elsewhere.makeFile(QStringLiteral("there"));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(otherEvents, 1);
    EXPECT_EQ(m_events, 0);
    FolderEventSource::close(otherWatch);
}

TEST(FolderEventSource, ADeletedFolderIsReportedToEveryWatcherAndItsWatchesStillClose)
{
    ManualClock clock;
    TestDir dir;
    dir.makeFolder(QStringLiteral("doomed"));
    const QString path = dir.path(QStringLiteral("doomed"));
    const int first = FolderEventSource::open(path);
    // Two numbers for one folder, so a single deletion must reach both sources and bring the count
    // to 2.
    const int second = FolderEventSource::open(path);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    int events = 0;
    FolderEventSource a(first);
    FolderEventSource b(second);
    a.setEventHandler([&] { ++events; });
    b.setEventHandler([&] { ++events; });
    a.resume();
    b.resume();

    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(deliver(clock));
    EXPECT_EQ(events, 2);

    // The kernel dropped the watch with the folder; closing ours must not
    // touch whatever the kernel numbers the same way next.
    FolderEventSource::close(first);
    // The same path now names a different folder, which needs a new kernel watch. One old number
    // was closed before this point and the other is closed after the new watch exists, so both
    // orders are covered.
    dir.makeFolder(QStringLiteral("doomed"));
    const int again = FolderEventSource::open(path);
    ASSERT_GE(again, 0);
    FolderEventSource c(again);
    int laterEvents = 0;
    c.setEventHandler([&] { ++laterEvents; });
    c.resume();
    // If this stale number were matched by path or by the kernel's number, it could take the new
    // watch with it and the file below would go unreported.
    FolderEventSource::close(second);
    dir.makeFile(QStringLiteral("doomed/new"));
    ASSERT_TRUE(deliver(clock));
    EXPECT_EQ(laterEvents, 1);
    EXPECT_EQ(events, 2);
    FolderEventSource::close(again);
}

// Both sources are due for the same record when the first handler destroys the other source and
// closes its number. The delivery under way must notice this and not call into the destroyed one,
// so the two counts add up to 1 whichever goes first.
TEST(FolderEventSource, AHandlerMayEndAnotherWatchersSubscription)
{
    ManualClock clock;
    TestDir dir;
    const int first = FolderEventSource::open(dir.path());
    const int second = FolderEventSource::open(dir.path());
    auto a = std::make_unique<FolderEventSource>(first);
    auto b = std::make_unique<FolderEventSource>(second);
    int aEvents = 0;
    int bEvents = 0;
    // Whichever runs first takes the other away.
    a->setEventHandler([&] {
        ++aEvents;
        b.reset();
        FolderEventSource::close(second);
    });
    b->setEventHandler([&] {
        ++bEvents;
        a.reset();
        FolderEventSource::close(first);
    });
    a->resume();
    b->resume();

    dir.makeFile(QStringLiteral("one"));
    ASSERT_TRUE(deliver(clock));
    EXPECT_EQ(aEvents + bEvents, 1);
    // The handler that ran has already closed one of these numbers. Which one is not known here,
    // so both are closed and the repeated close must do nothing.
    FolderEventSource::close(first);
    FolderEventSource::close(second);
}

TEST(FolderEventSource, OpenFailsForWhatCannotBeWatched)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked"));
    // Mode 0 takes away the read permission that inotify needs to add a watch.
    dir.setPermissions(QStringLiteral("locked"), 0);
    EXPECT_EQ(FolderEventSource::open(dir.path(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FolderEventSource::open(dir.path(QStringLiteral("locked"))), -1);
    EXPECT_EQ(FolderEventSource::open(QString()), -1);
}

} // namespace
