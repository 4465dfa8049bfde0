#include "core/ClockAnimation.h"

#include "core/MainThread.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

/// The y of the cubic Bézier through (0, 0), (x1, y1), (x2, y2), (1, 1) at
/// the point whose x is the progress.
qreal cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2, qreal progress)
{
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    // The curve's x grows with its parameter, so bisection finds the
    // parameter whose x is the progress; the answer is that parameter's y.
    const auto bezier = [](qreal p1, qreal p2, qreal t) {
        const qreal u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    qreal low = 0;
    qreal high = 1;
    for (int i = 0; i < 40; ++i) {
        const qreal middle = (low + high) / 2;
        if (bezier(x1, x2, middle) < progress)
            low = middle;
        else
            high = middle;
    }
    return bezier(y1, y2, (low + high) / 2);
}

} // namespace

ClockAnimation::ClockAnimation(Step step, Curve curve)
    : m_step(std::move(step))
    , m_curve(curve)
{}

ClockAnimation::~ClockAnimation()
{
    stop();
}

qreal ClockAnimation::easeOut(qreal progress)
{
    return cubicBezier(0, 0, 0.58, 1, progress);
}

qreal ClockAnimation::easeInOut(qreal progress)
{
    return cubicBezier(0.42, 0, 0.58, 1, progress);
}

qreal ClockAnimation::eased(Curve curve, qreal progress)
{
    return curve == Curve::easeInOut ? easeInOut(progress) : easeOut(progress);
}

void ClockAnimation::start(qreal from, qreal to, Duration duration, std::function<void()> finished)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    stop();
    m_from = from;
    m_to = to;
    m_duration = duration;
    m_finished = std::move(finished);
    m_startTime = MainQueue::now();
    m_running = true;
    if (duration <= Duration::zero()) {
        finish();
        return;
    }
    const quint64 run = m_run;
    m_step(m_from);
    if (run == m_run)
        frame();
}

void ClockAnimation::stop()
{
    ++m_run;
    m_running = false;
    m_finished = {};
    if (m_frame)
        m_frame->cancel();
    m_frame.reset();
}

void ClockAnimation::frame()
{
    m_frame.reset();
    const auto elapsed = MainQueue::now() - m_startTime;
    if (elapsed >= m_duration) {
        finish();
        return;
    }
    if (elapsed > Duration::zero()) {
        const quint64 run = m_run;
        const qreal progress = qreal(elapsed.count()) / qreal(m_duration.count());
        m_step(m_from + (m_to - m_from) * eased(m_curve, progress));
        if (run != m_run)
            return;
    }
    // Each frame is a work item of its own, cancelled with the run; the last
    // one falls on the end, not past it.
    m_frame = WorkItem::make([this] { frame(); });
    MainQueue::asyncAfter(std::min(frameInterval, m_duration - elapsed), m_frame);
}

void ClockAnimation::finish()
{
    m_running = false;
    auto finished = std::move(m_finished);
    m_finished = {};
    const quint64 run = ++m_run;
    m_step(m_to);
    if (run == m_run && finished)
        finished();
}

} // namespace platform
