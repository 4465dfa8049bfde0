#pragma once

#include "core/MainQueue.h"

#include <QtGlobal>

#include <functional>

namespace platform {

/// A value moved from one end to the other over a duration on an easing
/// curve (ease-out unless another is set), in frames on the main queue. Each frame reads the main
/// queue's clock, so that the animation keeps to its time however late a frame runs and tests drive
/// it in virtual time. Every animation of the system goes through here: the toast's scale-and-fade,
/// scrolling to the selection, the drop targets' highlight. Main thread only.
///
///     m_fade = std::make_unique<ClockAnimation>([this](qreal value) { setOpacity(value); });
///     m_fade->start(0, 1, 220ms, [this] { fadedIn(); });
class ClockAnimation
{
public:
    /// About sixty frames a second.
    static constexpr Duration frameInterval{ 16 };

    using Step = std::function<void(qreal value)>;

    /// How the value moves over the time.
    enum class Curve {
        /// Fast at first, slowing to the end: the cubic Bézier 0, 0, 0.58, 1.
        easeOut,
        /// Slow at both ends: the cubic Bézier 0.42, 0, 0.58, 1.
        easeInOut,
    };

    explicit ClockAnimation(Step step, Curve curve = Curve::easeOut);
    /// Stops: no frame runs after the animation is gone.
    ~ClockAnimation();
    ClockAnimation(const ClockAnimation &) = delete;
    ClockAnimation &operator=(const ClockAnimation &) = delete;

    /// Hands the start value to the step at once, then one value a frame,
    /// the last one the end value exactly at the duration, after which
    /// `finished` runs. A duration of zero or less hands over the end value
    /// alone, at once. Starting again replaces a run under way, whose
    /// `finished` then never runs; the step may stop or restart the
    /// animation.
    void start(qreal from, qreal to, Duration duration, std::function<void()> finished = {});
    /// Stops where it is; `finished` does not run.
    void stop();
    bool isRunning() const { return m_running; }

    /// The ease-out curve (the cubic Bézier 0, 0, 0.58, 1): the share of the
    /// way covered at a share of the time, both clamped to 0 to 1.
    static qreal easeOut(qreal progress);
    /// The ease-in-out curve likewise.
    static qreal easeInOut(qreal progress);
    static qreal eased(Curve curve, qreal progress);

private:
    void frame();
    void finish();

    Step m_step;
    Curve m_curve{ Curve::easeOut };
    std::function<void()> m_finished;
    qreal m_from{ 0 };
    qreal m_to{ 1 };
    Duration m_startTime{ 0 };
    Duration m_duration{ 0 };
    bool m_running{ false };
    /// Changes with every start and stop, so that a frame can tell when its
    /// step stopped or replaced the run it belongs to.
    quint64 m_run{ 0 };
    /// The next frame, cancelled when the run ends early.
    WorkItemRef m_frame;
};

} // namespace platform
