/*
 * Keeps blocks in a map sorted by due time and then by sequence number, so blocks due at the same
 * time run in the order they were scheduled.
 */
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace platform {

void ManualClock::schedule(Duration delay, std::function<void()> block)
{
    m_queue.emplace(Key{ m_now + delay, m_sequence++ }, std::move(block));
}

void ManualClock::advance(Duration delta)
{
    const Duration target = m_now + std::max(delta, Duration::zero());
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        // The entry leaves the map before its block runs, since the block may schedule more.
        auto node = m_queue.extract(m_queue.begin());
        // A negative delay gives a due time in the past; the maximum keeps time from going back.
        m_now = std::max(m_now, node.key().first);
        node.mapped()();
    }
    m_now = target;
}

void ManualClock::runPending()
{
    advance(Duration::zero());
}

bool ManualClock::runUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        runPending();
        if (predicate())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
}

} // namespace platform
