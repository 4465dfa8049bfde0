/*
 * Checks that BackgroundWork::parallelFor() calls each index once, spreads over free pool threads,
 * and does everything on the calling thread when the pool has none to spare. The loop returns
 * after its calls have ended, so the lambdas can use the test's locals by reference. The two tests
 * that look at threads first wait for the pool to finish, since leftover work would hold threads
 * they count on.
 */
#include "core/BackgroundWork.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::BackgroundWork;

namespace {

// Opens once, and stays open; a wait gives up after a long while so that a
// fault fails the test instead of hanging it.
class Gate
{
public:
    void open()
    {
        // Set under the lock, so a waiter cannot find the gate closed and then miss the
        // notification before it sleeps.
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        // Returns true at once if the gate is already open, and false only if it is still closed
        // after 60 seconds. The condition also covers wakeups without a notification.
        return m_opened.wait_for(lock, 60s, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open{ false };
};

} // namespace

TEST(BackgroundWorkParallelFor, CallsEveryIndexExactlyOnce)
{
    struct Case
    {
        qsizetype count;
        int threads;
    };
    // Covers no indexes at all, more threads than indexes (3 on 16), and thread counts of 0 and
    // -3, which must still call all fifty.
    const std::vector<Case> cases{ { 0, 4 },    { 1, 4 },  { 7, 1 },   { 3, 16 },
                                   { 1000, 8 }, { 50, 0 }, { 50, -3 }, { 10'000, 64 } };
    for (const auto &[count, threads] : cases) {
        std::vector<std::atomic<int>> calls(static_cast<size_t>(count));
        std::atomic<int> outOfRange{ 0 };
        BackgroundWork::parallelFor(count, threads, [&](qsizetype index) {
            // Checked first, so a wrong index is counted instead of writing outside the vector.
            if (index < 0 || index >= count)
                ++outOfRange;
            else
                calls[size_t(index)].fetch_add(1, std::memory_order_relaxed);
        });
        EXPECT_EQ(outOfRange.load(), 0);
        // Everything the calls did is visible once the loop has returned.
        for (qsizetype index = 0; index < count; ++index) {
            EXPECT_EQ(calls[size_t(index)].load(std::memory_order_relaxed), 1)
                    << "index " << index << " of " << count << " on " << threads << " threads";
        }
    }
}

TEST(BackgroundWorkParallelFor, SpreadsOverIdleWorkers)
{
    ASSERT_TRUE(BackgroundWork::waitForDone());
    // Two calls that each wait for the other can only finish on two threads.
    std::atomic<int> started{ 0 };
    Gate bothStarted;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    bool waited = true;
    BackgroundWork::parallelFor(2, 2, [&](qsizetype) {
        {
            // This lock ends with its block. Held through the wait below, it would keep the second
            // call from getting in to open the gate.
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        // fetch_add() gives the value before the addition, so only the second call to arrive sees
        // 1 + 1 and opens the gate.
        if (started.fetch_add(1) + 1 == 2)
            bothStarted.open();
        const bool opened = bothStarted.wait();
        std::lock_guard lock(mutex);
        waited = waited && opened;
    });
    EXPECT_TRUE(waited);
    EXPECT_EQ(threads.size(), 2u);
}

TEST(BackgroundWorkParallelFor, RunsOnTheCallingThreadWhenThePoolIsBusy)
{
    ASSERT_TRUE(BackgroundWork::waitForDone());
    auto &pool = BackgroundWork::pool();
    Gate release;
    std::atomic<int> blocked{ 0 };
    std::atomic<int> unblocked{ 0 };
    // One blocker for each thread the pool may have, each held at the gate, so no worker is free
    // to take part in the loop.
    for (int i = 0; i < pool.maxThreadCount(); ++i) {
        pool.start([&] {
            ++blocked;
            release.wait();
            unblocked.fetch_add(1, std::memory_order_release);
        });
    }

    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> calls{ 0 };
    BackgroundWork::parallelFor(100, 8, [&](qsizetype) {
        ++calls;
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    // Opened after the loop has returned, so its hundred calls ended while the workers were held.
    // The wait that follows keeps the gate and the counters alive until the blockers are done.
    release.open();
    ASSERT_TRUE(BackgroundWork::waitForDone());
    // Also tells a thread checker that the blockers are done with the gate.
    EXPECT_EQ(unblocked.load(std::memory_order_acquire), pool.maxThreadCount());

    EXPECT_EQ(calls.load(), 100);
    EXPECT_EQ(threads, std::set<std::thread::id>{ std::this_thread::get_id() });
    EXPECT_EQ(blocked.load(), pool.maxThreadCount());
}
