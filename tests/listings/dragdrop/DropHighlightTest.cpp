/*
 * Checks how a drop highlight fades its ring and fill, with time moved by hand so that what is
 * drawn at a given moment can be compared exactly. A test sets target levels on the highlight,
 * advances the manual clock and compares the drawn levels with the easing curve. The levels asked
 * for and the levels drawn are separate values, and the highlight is visible exactly while a drawn
 * one is above zero.
 */
#include "dragdrop/DropHighlight.h"
#include "core/ClockAnimation.h"
#include "testing/ManualClock.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::ClockAnimation;

namespace {

/// A highlight over a shown target, on a manual clock.
class DropHighlightTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_target.resize(200, 30);
        m_highlight = new DropHighlight(&m_target);
        m_target.show();
    }

    void expectShown(qreal ring, qreal fill)
    {
        EXPECT_DOUBLE_EQ(m_highlight->shownRingOpacity(), ring);
        EXPECT_DOUBLE_EQ(m_highlight->shownFillOpacity(), fill);
        EXPECT_EQ(m_highlight->isVisible(), ring > 0 || fill > 0);
    }

    // Declared before the widgets, so it exists when they are built and is destroyed after them.
    platform::ManualClock m_clock;
    QWidget m_target;
    QPointer<DropHighlight> m_highlight;
};

} // namespace

TEST_F(DropHighlightTest, EasesOutToTheLevelsSetInFramesOfTheMainQueueClock)
{
    m_highlight->setOpacities(1.0, 0.15, 80ms);
    EXPECT_EQ(m_highlight->ringOpacity(), 1.0) << "the levels set are known at once";
    EXPECT_EQ(m_highlight->fillOpacity(), 0.15);
    expectShown(0, 0);

    // Frames come 16 ms apart, so the drawn level moves in steps: at 47 ms the frame of 32 ms
    // still shows, and at 48 ms progress jumps to the curve at 48 / 80 = 0.6.
    const struct
    {
        long ms;
        qreal progress;
    } frames[] = {
        { 15, 0 },
        { 16, ClockAnimation::easeOut(16.0 / 80) },
        { 47, ClockAnimation::easeOut(32.0 / 80) },
        { 48, ClockAnimation::easeOut(48.0 / 80) },
        { 79, ClockAnimation::easeOut(64.0 / 80) },
        { 80, 1 },
    };
    long now = 0;
    for (const auto &frame : frames) {
        SCOPED_TRACE(frame.ms);
        // The clock takes a step, not a point in time: from 16 to 47 it advances by 31.
        m_clock.advance(platform::Duration(frame.ms - now));
        now = frame.ms;
        expectShown(frame.progress, 0.15 * frame.progress);
    }
    EXPECT_GT(ClockAnimation::easeOut(16.0 / 80), 16.0 / 80) << "ahead of a linear pace";
    EXPECT_EQ(m_clock.pendingCount(), 0u) << "no frame after the end";
}

TEST_F(DropHighlightTest, ANewTargetEasesOnFromWhatIsDrawnAndOneSetAtOnceStopsTheEasing)
{
    m_highlight->setOpacities(1.0, 0.15);
    expectShown(1.0, 0.15);

    // A blink: halfway to the dimmed levels it turns back from where it is.
    m_highlight->setOpacities(0.2, 0.02, 80ms);
    m_clock.advance(48ms);
    const qreal turn = ClockAnimation::easeOut(48.0 / 80);
    const qreal ring = 1.0 + (0.2 - 1.0) * turn;
    const qreal fill = 0.15 + (0.02 - 0.15) * turn;
    expectShown(ring, fill);
    // The new easing starts at the levels drawn now and has its own full 80 ms, so 16 ms later it
    // stands at 16 / 80 of the way from there.
    m_highlight->setOpacities(1.0, 0.15, 80ms);
    m_clock.advance(16ms);
    const qreal back = ClockAnimation::easeOut(16.0 / 80);
    expectShown(ring + (1.0 - ring) * back, fill + (0.15 - fill) * back);

    m_highlight->setOpacities(0, 0);
    expectShown(0, 0);
    // A frame left over from the stopped easing would fire here and draw the ring again.
    m_clock.advance(1s);
    expectShown(0, 0);

    // Easing out to nothing hides the highlight when it ends.
    m_highlight->setOpacities(1.0, 0.0);
    m_highlight->setOpacities(0.0, 0.0, 80ms);
    // The last frame before the end is that of 64 ms, so a little of the ring is still drawn and
    // the widget must not be hidden yet.
    m_clock.advance(79ms);
    EXPECT_TRUE(m_highlight->isVisible());
    m_clock.advance(1ms);
    expectShown(0, 0);
}

TEST_F(DropHighlightTest, AHighlightGoneWhileEasingLeavesNoFrameBehind)
{
    m_highlight->setOpacities(1.0, 0.15, 80ms);
    m_clock.advance(16ms);
    // The next frame, due at 32 ms, is still waiting; deleting the highlight has to cancel it.
    delete m_highlight.data();
    m_clock.advance(1s);
    EXPECT_EQ(m_clock.pendingCount(), 0u);
}
