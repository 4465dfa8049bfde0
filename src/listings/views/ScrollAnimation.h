#pragma once

#include "core/ClockAnimation.h"

#include <QPointer>
#include <QScrollBar>

/// Moves a scroll bar to a value along an ease-out curve, in frames on the
/// main queue's clock. A new animation takes over from the running one, and
/// none runs on after its owner is gone.
class ScrollAnimation
{
public:
    static constexpr platform::Duration kFrame = platform::ClockAnimation::frameInterval;

    explicit ScrollAnimation(QScrollBar *bar);
    ~ScrollAnimation();
    ScrollAnimation(const ScrollAnimation &) = delete;
    ScrollAnimation &operator=(const ScrollAnimation &) = delete;

    /// Animates from the bar's current value to the target; a duration of
    /// zero jumps there at once.
    void animate(int target, platform::Duration duration);
    void stop();
    bool isRunning() const { return m_animation.isRunning(); }
    /// Where the running animation ends.
    int target() const { return m_target; }

    /// The standard ease-out timing curve (cubic Bézier 0, 0, 0.58, 1): the
    /// share of the way covered at a share of the time, both from 0 to 1.
    static qreal easeOut(qreal time) { return platform::ClockAnimation::easeOut(time); }

private:
    void step(qreal value);

    QPointer<QScrollBar> m_bar;
    int m_target{ 0 };
    platform::ClockAnimation m_animation{ [this](qreal value) { step(value); } };
};
