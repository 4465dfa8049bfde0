/*
 * Checks the timing, the curves and the callbacks of ClockAnimation without waiting for real time.
 * A ManualClock stands in as the scheduler of the main queue, so an animation only moves on when
 * the test advances the clock, and the frame times are exact. The step callback records the values
 * it is handed and a completion block counts finished runs. The clock is declared before the
 * animation in every test that runs one, so it is still there when the animation is destroyed.
 */
#include "core/ClockAnimation.h"
#include "testing/ManualClock.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace std::chrono_literals;
using platform::ClockAnimation;
using platform::ManualClock;

TEST(ClockAnimation, StepsEveryFrameAndEndsOnTheDuration)
{
    ManualClock clock;
    QList<std::pair<qint64, qreal>> steps;
    int finished = 0;
    ClockAnimation animation([&](qreal value) {
        // The time is read from the main queue, which follows the manual clock, so each value is
        // recorded with the millisecond of its frame.
        steps.append({ platform::MainQueue::now().count(), value });
    });
    animation.start(2, 4, 50ms, [&] { ++finished; });
    EXPECT_TRUE(animation.isRunning());
    // Goes well past the 50 ms, so a frame scheduled after the end would show up as an extra step.
    clock.advance(100ms);
    // Frames come every 16 ms and the last is cut short: after 48 the next would be at 64, but the
    // run ends at 50 with exactly 4. In between, the value is the start plus the distance of 2
    // times the eased share of the time, such as 16/50 at the first frame.
    const QList<std::pair<qint64, qreal>> expected{
        { 0, 2.0 },
        { 16, 2 + 2 * ClockAnimation::easeOut(16.0 / 50) },
        { 32, 2 + 2 * ClockAnimation::easeOut(32.0 / 50) },
        { 48, 2 + 2 * ClockAnimation::easeOut(48.0 / 50) },
        { 50, 4.0 },
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(animation.isRunning());
    // No frame may be left in the queue once the run has ended.
    EXPECT_EQ(clock.pendingCount(), 0u);

    // Progress outside 0 to 1 is held at the ends, so -1 gives 0 and 2 gives 1.
    const struct
    {
        qreal progress;
        qreal value;
    } curve[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 1 } };
    for (const auto &point : curve)
        EXPECT_DOUBLE_EQ(ClockAnimation::easeOut(point.progress), point.value) << point.progress;
    for (qreal progress = 0.05; progress < 1; progress += 0.05)
        EXPECT_GT(ClockAnimation::easeOut(progress), progress) << "ease-out leads the time";
    qreal previous = 0;
    for (qreal progress = 0.01; progress < 1; progress += 0.01) {
        EXPECT_GT(ClockAnimation::easeOut(progress), previous) << "and never falls back";
        previous = ClockAnimation::easeOut(progress);
    }
}

TEST(ClockAnimation, TheCurveIsTheCubicBezierThroughItsControlPoints)
{
    // Points of the curve x(t), y(t) for the control points (0, 0) and
    // (0.58, 1), worked out from the Bézier polynomials at chosen t.
    const auto point = [](qreal t) {
        const qreal u = 1 - t;
        return std::pair{ 3 * u * t * t * 0.58 + t * t * t, 3 * u * t * t + t * t * t };
    };
    // easeOut is given x and has to find the y of the same point, which means solving the curve
    // for t. At t = 0.5 the point is x = 0.375 * 0.58 + 0.125 = 0.3425 and y = 0.375 + 0.125 =
    // 0.5, so easeOut(0.3425) must be 0.5.
    for (const qreal t : { 0.1, 0.25, 0.5, 0.75, 0.9 }) {
        const auto [x, y] = point(t);
        EXPECT_NEAR(ClockAnimation::easeOut(x), y, 1e-9) << t;
    }
}

TEST(ClockAnimation, TheEaseInOutCurveIsSymmetricAndStepsOnIt)
{
    // Points of the curve for the control points (0.42, 0) and (0.58, 1).
    const auto point = [](qreal t) {
        const qreal u = 1 - t;
        return std::pair{ 3 * u * u * t * 0.42 + 3 * u * t * t * 0.58 + t * t * t,
                          3 * u * t * t + t * t * t };
    };
    for (const qreal t : { 0.1, 0.25, 0.5, 0.75, 0.9 }) {
        const auto [x, y] = point(t);
        EXPECT_NEAR(ClockAnimation::easeInOut(x), y, 1e-9) << t;
        // The control points mirror each other around (0.5, 0.5), so the value at 1 - x is what
        // the value at x leaves up to 1.
        EXPECT_NEAR(ClockAnimation::easeInOut(1 - x), 1 - y, 1e-9) << t;
    }
    EXPECT_LT(ClockAnimation::easeInOut(0.2), 0.2) << "slow at the start";
    EXPECT_GT(ClockAnimation::easeInOut(0.8), 0.8) << "and at the end";

    ManualClock clock;
    QList<qreal> values;
    ClockAnimation animation([&](qreal value) { values.append(value); },
                             ClockAnimation::Curve::easeInOut);
    animation.start(0, 1, 32ms);
    clock.advance(40ms);
    // A run of 32 ms has one frame between its ends, at 16 ms, which is half the time.
    EXPECT_EQ(values, (QList<qreal>{ 0, ClockAnimation::easeInOut(0.5), 1 }));
}

TEST(ClockAnimation, ARestartReplacesTheRunAndNothingStepsOnceItIsGone)
{
    ManualClock clock;
    QList<qreal> values;
    int finished = 0;
    auto animation = std::make_unique<ClockAnimation>([&](qreal value) { values.append(value); });
    animation->start(0, 1, 220ms, [&] { ++finished; });
    clock.advance(100ms);
    // Drops the values of the first run, so that the list holds only what comes after the restart.
    values.clear();
    animation->start(1, 0, 220ms, [&] { finished += 10; });
    // The start value is handed over inside start() itself, before the clock moves.
    EXPECT_EQ(values, QList<qreal>({ 1.0 }));
    clock.advance(16ms);
    // The first run had its next frame due at 112 ms and the second, started at 100 ms, has its
    // own at 116 ms. The clock now stands at 116, so a surviving frame of the first run would make
    // this three values instead of two.
    EXPECT_EQ(values.size(), 2) << "the earlier run's frames do nothing";
    clock.advance(300ms);
    EXPECT_EQ(values.last(), 0);
    // The first completion would add 1 and the second adds 10, so 10 shows both that the replaced
    // run stayed silent and that the new one reported once.
    EXPECT_EQ(finished, 10) << "only the run that ended says so";

    animation->start(0, 1, 220ms);
    animation->stop();
    clock.advance(300ms);
    EXPECT_EQ(values.last(), 0) << "a stopped animation steps no more";
    animation->start(0, 1, 220ms);
    const auto count = values.size();
    // Destroys the animation in the middle of a run, while a frame is still due. The clock then
    // passes that time, and the frame must not reach the destroyed object.
    animation.reset();
    clock.advance(300ms);
    EXPECT_EQ(values.size(), count) << "nor does one that is gone";
}

TEST(ClockAnimation, AnEmptyDurationHandsOverTheEndAtOnce)
{
    ManualClock clock;
    for (const auto duration : { 0ms, -5ms }) {
        SCOPED_TRACE(duration.count());
        QList<qreal> values;
        int finished = 0;
        ClockAnimation animation([&](qreal value) { values.append(value); });
        animation.start(3, 7, duration, [&] { ++finished; });
        // With no time to fill, zero or negative, the start value 3 is skipped. The end value and
        // the completion both arrive before start() returns, so nothing is left in the queue.
        EXPECT_EQ(values, QList<qreal>{ 7.0 });
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(animation.isRunning());
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
}

TEST(ClockAnimation, TheStepMayStopOrRestartTheAnimation)
{
    ManualClock clock;
    struct Case
    {
        const char *name;
        /// What the step does at its nth call (counted from 1).
        int at;
        bool restart;
        QList<qreal> values;
        int finished;
    };
    // A run of 64 ms calls the step five times, at 0, 16, 32, 48 and 64 ms, so call 1 is the start
    // value and call 5 the end value. A stop or restart at call 5 still withholds the completion
    // of that run. A restart goes from 5 to 6 and begins with 5 straight after the value that
    // caused it.
    const Case cases[] = {
        { "stopped by the start value", 1, false, { 0 }, 0 },
        { "stopped by a frame", 2, false, { 0, ClockAnimation::easeOut(16.0 / 64) }, 0 },
        { "stopped by the end value",
          5,
          false,
          { 0, ClockAnimation::easeOut(16.0 / 64), ClockAnimation::easeOut(32.0 / 64),
            ClockAnimation::easeOut(48.0 / 64), 1 },
          0 },
        { "restarted by a frame",
          2,
          true,
          { 0, ClockAnimation::easeOut(16.0 / 64), 5, 5 + ClockAnimation::easeOut(16.0 / 64),
            5 + ClockAnimation::easeOut(32.0 / 64), 5 + ClockAnimation::easeOut(48.0 / 64), 6 },
          10 },
        { "restarted by the end value",
          5,
          true,
          { 0, ClockAnimation::easeOut(16.0 / 64), ClockAnimation::easeOut(32.0 / 64),
            ClockAnimation::easeOut(48.0 / 64), 1, 5, 5 + ClockAnimation::easeOut(16.0 / 64),
            5 + ClockAnimation::easeOut(32.0 / 64), 5 + ClockAnimation::easeOut(48.0 / 64), 6 },
          10 },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        QList<qreal> values;
        int finished = 0;
        // Declared before it is filled because the step reaches the animation through this
        // pointer. The first step comes from start(), when the pointer is already set.
        std::unique_ptr<ClockAnimation> animation;
        animation = std::make_unique<ClockAnimation>([&](qreal value) {
            values.append(value);
            // The list keeps growing across a restart, so the count matches once and the second
            // run is not restarted again.
            if (values.size() != row.at)
                return;
            if (row.restart)
                animation->start(5, 6, 64ms, [&] { finished += 10; });
            else
                animation->stop();
        });
        animation->start(0, 1, 64ms, [&] { ++finished; });
        // Long enough for both runs: a restart at 64 ms ends at 128 ms.
        clock.advance(500ms);
        EXPECT_EQ(values, row.values);
        EXPECT_EQ(finished, row.finished) << "only the run that ended says so";
        EXPECT_FALSE(animation->isRunning());
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
}
