#pragma once

#include "core/WorkItem.h"

#include <QDateTime>

#include <chrono>
#include <functional>

namespace platform {

using Duration = std::chrono::milliseconds;

/// Where main-queue blocks actually run: the Qt event loop in the
/// application, a ManualClock in tests.
class MainQueueScheduler
{
public:
    virtual ~MainQueueScheduler() = default;
    /// Called on the main thread only.
    virtual void schedule(Duration delay, std::function<void()> block) = 0;
    /// Monotonic time since some fixed start, for animations and intervals.
    virtual Duration now() const = 0;
    /// The current date and time of day, in UTC.
    virtual QDateTime currentDate() const = 0;
};

/// The main queue. Every delayed or deferred block of the system's own code
/// goes through here, never through QTimer, so that tests can drive time.
class MainQueue
{
public:
    /// Runs the block on a later turn of the main queue. Safe from any thread:
    /// blocks from other threads are first handed to the main thread.
    static void async(std::function<void()> block);
    static void async(const WorkItemRef &item);

    /// Runs the block on the main queue after the delay. Main thread only.
    static void asyncAfter(Duration delay, std::function<void()> block);
    static void asyncAfter(Duration delay, const WorkItemRef &item);

    static bool isMainThread();

    /// The clock every delay runs on: monotonic time and the current date.
    /// Code that needs either asks here, so tests with a manual clock never
    /// depend on the wall clock. Main thread only.
    static Duration now();
    static QDateTime currentDate();

    /// The event loop, or the scheduler installed in its place with
    /// ScopedOverride<MainQueueScheduler> (a manual clock in tests).
    static MainQueueScheduler *scheduler();
};

} // namespace platform
