/*
 * Checks the order, timing, cancelling and thread hand-over of blocks sent to MainQueue. While a
 * ManualClock exists it is the scheduler of the queue, so delayed blocks run only when a test
 * moves the clock. Blocks sent from a worker thread are waited for with runUntil(). The last test
 * shows that the event loop takes over again when the clock is gone.
 */
#include "core/MainQueue.h"
#include "testing/ManualClock.h"

#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::MainQueue;
using platform::ManualClock;
using platform::WorkItem;

TEST(MainQueue, ManualClockRunsBlocksInTimeThenSubmissionOrder)
{
    ManualClock clock;
    // The names carry the delay, and the blocks are sent out of time order, so the final list
    // shows sorting by time first and by submission second, as with b30 and c30.
    QStringList order;
    MainQueue::asyncAfter(30ms, [&] { order << "b30"; });
    MainQueue::asyncAfter(10ms, [&] { order << "a10"; });
    MainQueue::async([&] { order << "now1"; });
    MainQueue::asyncAfter(30ms, [&] { order << "c30"; });
    MainQueue::async([&] { order << "now2"; });

    EXPECT_TRUE(order.isEmpty()) << "nothing runs inside the scheduling call";
    // Runs what is due at the present time and leaves the clock where it is, so the delayed blocks
    // stay queued.
    clock.runPending();
    EXPECT_EQ(order, QStringList({ "now1", "now2" }));
    clock.advance(29ms);
    EXPECT_EQ(order, QStringList({ "now1", "now2", "a10" }));
    clock.advance(1ms);
    EXPECT_EQ(order, QStringList({ "now1", "now2", "a10", "b30", "c30" }));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(MainQueue, BlocksScheduledWhileAdvancingRunWhenTheyFallDue)
{
    ManualClock clock;
    std::vector<long> ranAt;
    MainQueue::asyncAfter(100ms, [&] {
        ranAt.push_back(clock.now().count());
        MainQueue::asyncAfter(50ms, [&] { ranAt.push_back(clock.now().count()); });
        MainQueue::asyncAfter(500ms, [&] { ranAt.push_back(clock.now().count()); });
    });
    clock.advance(200ms);
    // The clock stops at each due time on its way, so the first block reads 100 and not the target
    // of 200. The block it adds for 150 still falls within the same advance, while the one for 600
    // waits.
    EXPECT_EQ(ranAt, (std::vector<long>{ 100, 150 }));
    EXPECT_EQ(clock.now(), 200ms);
    // Ends at exactly 600 ms: a block due at the very end of an advance is run.
    clock.advance(400ms);
    EXPECT_EQ(ranAt, (std::vector<long>{ 100, 150, 600 }));
}

TEST(MainQueue, CancelledWorkItemDoesNotRun)
{
    ManualClock clock;
    int runs = 0;
    auto first = WorkItem::make([&] { ++runs; });
    auto second = WorkItem::make([&] { runs += 10; });
    MainQueue::asyncAfter(750ms, first);
    MainQueue::asyncAfter(750ms, second);
    first->cancel();
    clock.advance(1s);
    // Both items were due at the same time; 10 rather than 11 shows that only the cancelled one
    // was left out.
    EXPECT_EQ(runs, 10);
    EXPECT_TRUE(first->isCancelled());
}

TEST(MainQueue, BlocksFromWorkerThreadsArriveOnTheMainThread)
{
    ManualClock clock;
    bool onMain = false;
    bool done = false;
    auto future = QtConcurrent::run([&] {
        MainQueue::async([&] {
            onMain = MainQueue::isMainThread();
            done = true;
        });
    });
    // Returns when the worker has sent its block, which has not necessarily run yet; runUntil()
    // then sees it delivered.
    future.waitForFinished();
    ASSERT_TRUE(clock.runUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
}

TEST(MainQueue, BlocksFromOneWorkerThreadArriveInTheOrderTheyWereSent)
{
    ManualClock clock;
    QList<int> order;
    auto future = QtConcurrent::run([&] {
        for (int i = 0; i < 50; ++i)
            MainQueue::async([&order, i] { order.append(i); });
    });
    future.waitForFinished();
    ASSERT_TRUE(clock.runUntil([&] { return order.size() == 50; })) << order.size();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(MainQueue, ClockRestoresTheEventLoopWhenDestroyed)
{
    {
        ManualClock clock;
        EXPECT_EQ(MainQueue::scheduler(), &clock);
    }
    bool ran = false;
    MainQueue::async([&] { ran = true; });
    // Spins the event loop until the block has run, since no clock is there to run it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
}
