#include "views/ScrollAnimation.h"

#include <cmath>

ScrollAnimation::ScrollAnimation(QScrollBar *bar)
    : m_bar(bar)
{}

ScrollAnimation::~ScrollAnimation()
{
    stop();
}

void ScrollAnimation::animate(int target, platform::Duration duration)
{
    stop();
    if (!m_bar)
        return;
    m_target = target;
    if (duration <= platform::Duration::zero() || m_bar->value() == target) {
        m_bar->setValue(target);
        return;
    }
    m_start = m_bar->value();
    m_startTime = platform::MainQueue::now();
    m_duration = duration;
    m_frame = platform::WorkItem::make([this] { frame(); });
    platform::MainQueue::asyncAfter(kFrame, m_frame);
}

void ScrollAnimation::stop()
{
    if (m_frame)
        m_frame->cancel();
    m_frame.reset();
}

void ScrollAnimation::frame()
{
    if (!m_bar) {
        m_frame.reset();
        return;
    }
    const qreal elapsed = qreal((platform::MainQueue::now() - m_startTime).count());
    const qreal time = std::min(elapsed / qreal(m_duration.count()), 1.0);
    m_bar->setValue(m_start + int(std::lround(easeOut(time) * (m_target - m_start))));
    if (time >= 1.0) {
        m_frame.reset();
        return;
    }
    // Each frame is a work item of its own, cancelled with the animation.
    m_frame = platform::WorkItem::make([this] { frame(); });
    platform::MainQueue::asyncAfter(kFrame, m_frame);
}

qreal ScrollAnimation::easeOut(qreal time)
{
    if (time <= 0.0)
        return 0.0;
    if (time >= 1.0)
        return 1.0;
    // The curve runs through (0, 0), (0, 0), (0.58, 1), (1, 1); find the
    // parameter whose x is the time by bisection, since x grows with it.
    const auto bezier = [](qreal p1, qreal p2, qreal t) {
        const qreal u = 1.0 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    qreal low = 0.0;
    qreal high = 1.0;
    for (int i = 0; i < 40; ++i) {
        const qreal mid = (low + high) / 2;
        if (bezier(0.0, 0.58, mid) < time)
            low = mid;
        else
            high = mid;
    }
    return bezier(0.0, 1.0, (low + high) / 2);
}
