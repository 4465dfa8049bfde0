#pragma once

#include "core/MainQueue.h"
#include "core/ScopedOverride.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace platform {

/// Virtual time for tests. While one exists it replaces the event loop as
/// the main queue's scheduler; blocks run only when the test advances time.
class ManualClock final : public MainQueueScheduler
{
public:
    void schedule(Duration delay, std::function<void()> block) override;

    /// Moves time forward, running every block that falls due on the way in
    /// time order (blocks scheduled meanwhile included).
    void advance(Duration delta);

    /// Runs what is due now, including blocks that those schedule for now.
    void runPending();

    /// Runs pending blocks and processes Qt events (results handed over from
    /// worker threads) until the predicate holds or the timeout in real
    /// milliseconds passes. Returns the predicate's last value.
    bool runUntil(const std::function<bool()> &predicate, int timeoutMs = 5000);

    Duration now() const override { return m_now; }
    /// The date at the start of the clock plus the virtual time since.
    QDateTime currentDate() const override { return m_startDate.addMSecs(m_now.count()); }
    /// Pins the current date; virtual time goes on from there.
    void setCurrentDate(const QDateTime &date) { m_startDate = date.addMSecs(-m_now.count()); }
    std::size_t pendingCount() const { return m_queue.size(); }

private:
    using Key = std::pair<Duration, std::uint64_t>;

    Duration m_now{ 0 };
    QDateTime m_startDate{ QDateTime::currentDateTimeUtc() };
    std::uint64_t m_sequence{ 0 };
    std::map<Key, std::function<void()>> m_queue;
    ScopedOverride<MainQueueScheduler> m_override{ this };
};

} // namespace platform
