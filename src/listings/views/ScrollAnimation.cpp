/*
 * Drives a scroll bar from a clock animation that hands its values to step(), which rounds each to
 * a whole position. The bar is held weakly, so one that is destroyed during a run ends the
 * animation.
 */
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
    m_animation.start(m_bar->value(), target, duration);
}

void ScrollAnimation::stop()
{
    m_animation.stop();
}

void ScrollAnimation::step(qreal value)
{
    if (!m_bar) {
        m_animation.stop();
        return;
    }
    m_bar->setValue(int(std::lround(value)));
}
