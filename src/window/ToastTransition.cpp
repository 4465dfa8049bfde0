/*
 * Drives a value from start to end by frames that each queue the next one on the main queue.
 * start() hands out the first value and calls frame(), which derives progress from the elapsed
 * time and either finishes or reschedules itself. The run number ties queued frames to the start()
 * that made them.
 */
#include "ToastTransition.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

ToastTransition::ToastTransition(platform::Duration duration, Step step)
    : m_duration(duration)
    , m_step(std::move(step))
    , m_self(std::make_shared<ToastTransition *>(this))
{}

ToastTransition::~ToastTransition() = default;

qreal ToastTransition::easeOut(qreal progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve.valueForProgress(std::clamp<qreal>(progress, 0, 1));
}

void ToastTransition::start(qreal from, qreal to, std::function<void()> finished)
{
    m_from = from;
    m_to = to;
    m_finished = std::move(finished);
    m_startTime = platform::MainQueue::now();
    m_running = true;
    // A queued frame cannot be withdrawn, so it is outdated instead: after start, stop and start
    // the run is 3, and a frame carrying 1 returns at once.
    const quint64 run = ++m_run;
    m_step(m_from);
    frame(run);
}

void ToastTransition::stop()
{
    m_running = false;
    ++m_run;
}

void ToastTransition::frame(quint64 run)
{
    if (!m_running || run != m_run)
        return;
    const auto elapsed = platform::MainQueue::now() - m_startTime;
    const qreal progress = m_duration > platform::Duration::zero()
                                   ? qreal(elapsed.count()) / qreal(m_duration.count())
                                   : 1.0;
    if (progress >= 1) {
        m_running = false;
        m_step(m_to);
        // Moved to a local first, so that the callback may call start() and set a new m_finished.
        if (auto finished = std::move(m_finished))
            finished();
        return;
    }
    // At zero elapsed time start() has already handed out this value.
    if (elapsed > platform::Duration::zero())
        m_step(m_from + (m_to - m_from) * easeOut(progress));
    // The last frame falls on the end, not past it.
    const auto untilEnd = m_duration - elapsed;
    platform::MainQueue::asyncAfter(std::min(frameInterval, untilEnd),
                                    [self = std::weak_ptr<ToastTransition *>(m_self), run] {
                                        if (const auto transition = self.lock())
                                            (*transition)->frame(run);
                                    });
}
