#pragma once

#include "core/MainQueue.h"

#include <QtGlobal>

#include <functional>
#include <memory>

/// The toast card's scale-and-fade: a value moved from one end to the other
/// over a fixed time on an ease-out curve. It steps in frames on the main
/// queue, each reading the main queue's clock, so that the transition keeps
/// to its time however late a frame runs, and tests drive it in virtual time.
class ToastTransition
{
public:
    /// About sixty frames a second.
    static constexpr platform::Duration frameInterval{ 16 };

    using Step = std::function<void(qreal value)>;

    ToastTransition(platform::Duration duration, Step step);
    /// Stops: no frame runs after the transition is gone.
    ~ToastTransition();
    ToastTransition(const ToastTransition &) = delete;
    ToastTransition &operator=(const ToastTransition &) = delete;

    /// Hands the start value to the step at once, then one value a frame
    /// until the end value, after which `finished` runs. Starting again
    /// replaces a transition under way.
    void start(qreal from, qreal to, std::function<void()> finished = {});
    /// Stops where it is; `finished` does not run.
    void stop();
    bool isRunning() const { return m_running; }

    /// The ease-out curve (the cubic Bézier 0, 0, 0.58, 1) at a progress
    /// between 0 and 1.
    static qreal easeOut(qreal progress);

private:
    void frame(quint64 run);

    platform::Duration m_duration;
    Step m_step;
    std::function<void()> m_finished;
    qreal m_from{ 0 };
    qreal m_to{ 1 };
    platform::Duration m_startTime{ 0 };
    bool m_running{ false };
    /// Tells the frames of the current run from those of an earlier one.
    quint64 m_run{ 0 };
    /// Frames find this expired once the transition is gone.
    std::shared_ptr<ToastTransition *> m_self;
};
