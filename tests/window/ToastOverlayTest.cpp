/*
 * Checks a toast overlay laid over a window: where its card sits, how it wraps text, how it fades
 * in and out, and that clicks pass through it. A message goes in through the center's show(), and
 * the results are read from the overlay's current and departing cards. Time moves when a test
 * advances the manual clock, so timeouts and animation frames are checked to the millisecond
 * without waiting. The fixture builds the overlay before its window is shown; the last test does
 * so afterwards.
 */
#include "ToastOverlay.h"
#include "ToastCard.h"
#include "ToastCenter.h"
#include "core/ClockAnimation.h"
#include "testing/ManualClock.h"

#include <QFontMetricsF>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::ManualClock;

namespace {

/// A shown browser stand-in with a button right under the middle, where the
/// card appears, and the overlay laid over it.
class ToastOverlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(600, 400);
        button = new QPushButton(QStringLiteral("Beneath"), &host);
        // Centred on (300, 200), the middle of the 600 by 400 host, so the 200 by 150 card covers
        // the whole button.
        button->setGeometry(250, 175, 100, 50);
        overlay = new ToastOverlay(center, &host);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Declaration order matters: the clock is in place before the center and the widgets, and
    // outlives them. The host, destroyed before the center, deletes the overlay while the center
    // it was given still exists.
    ManualClock clock;
    ToastCenter center;
    QWidget host;
    QPushButton *button{ nullptr };
    ToastOverlay *overlay{ nullptr };
};

TEST_F(ToastOverlayTest, ShowsTheCurrentToastCentredAndHidesItAfterTwoSeconds)
{
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_FALSE(overlay->card().isVisible());

    center.show(QStringLiteral("Saved “clip.png”"), QStringLiteral("checkmark.circle.fill"));
    const auto &card = overlay->card();
    ASSERT_TRUE(card.isVisible());
    // Centring in 600 by 400 gives x = (600 - 200) / 2 = 200 and y = (400 - 150) / 2 = 125.
    EXPECT_EQ(card.geometry(), QRect(200, 125, 200, 150));
    EXPECT_EQ(card.lines(), QStringList{ QStringLiteral("Saved “clip.png”") });

    center.show(QStringLiteral("Moved “a”"), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.lines(), QStringList{ QStringLiteral("Moved “a”") }) << "changed in place";

    // No clock time passed between the two toasts, so the two seconds count from the same instant
    // for both; 1999 ms and 1 ms test either side of the limit.
    clock.advance(1999ms);
    EXPECT_TRUE(card.isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(card.isVisible());
    EXPECT_FALSE(card.toast().has_value());

    host.resize(800, 500);
    EXPECT_EQ(overlay->geometry(), host.rect()) << "the overlay keeps covering its parent";
    center.show(QStringLiteral("Copied"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(card.geometry(), QRect(300, 175, 200, 150));
    clock.advance(ToastOverlay::transitionDuration);
    EXPECT_EQ(card.presence(), 1) << "the appearance settles in place";
}

TEST_F(ToastOverlayTest, TheScaleAndFadeRunsOnTheMainQueueClock)
{
    const auto &card = overlay->card();
    const auto &departing = overlay->departingCard();
    center.show(QStringLiteral("Copied"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(card.presence(), 0);
    clock.advance(platform::ClockAnimation::frameInterval);
    const qreal firstFrame = platform::ClockAnimation::easeOut(16.0 / 220);
    EXPECT_DOUBLE_EQ(card.presence(), firstFrame);
    // 16 + 96 = 112 ms, the seventh 16 ms frame, so the expected value falls exactly on a frame.
    clock.advance(96ms);
    EXPECT_DOUBLE_EQ(card.presence(), platform::ClockAnimation::easeOut(112.0 / 220));
    EXPECT_GT(card.presence(), 0.6) << "ease-out: well past half way at half the time";
    // Brings the total to 219 ms, one short of the 220 ms transition; the next millisecond must
    // land on exactly 1.
    clock.advance(107ms);
    EXPECT_LT(card.presence(), 1);
    clock.advance(1ms);
    EXPECT_EQ(card.presence(), 1);
    EXPECT_FALSE(departing.isVisible());

    // The dismissal hands the card over to the departing one, which fades.
    clock.advance(ToastCenter::displayDuration - ToastOverlay::transitionDuration);
    // The total is now the full display duration, as the 220 ms of the appearance count towards
    // it. No time has passed for the departing card, so its presence is still 1.
    EXPECT_FALSE(card.isVisible());
    ASSERT_TRUE(departing.isVisible());
    EXPECT_EQ(departing.presence(), 1);
    EXPECT_EQ(departing.toast()->message, QStringLiteral("Copied"));
    clock.advance(112ms);
    EXPECT_DOUBLE_EQ(departing.presence(), 1 - platform::ClockAnimation::easeOut(112.0 / 220));
    clock.advance(108ms);
    EXPECT_EQ(departing.presence(), 0);
    EXPECT_FALSE(departing.isVisible());
    EXPECT_EQ(clock.pendingCount(), 0u) << "no frame runs once the card is gone";
}

TEST_F(ToastOverlayTest, AClickOnTheCardReachesTheWidgetBeneath)
{
    center.show(QStringLiteral("Copied 3 items"), QStringLiteral("checkmark.circle.fill"));
    ASSERT_TRUE(overlay->card().isVisible());
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Through the window, so that the toolkit picks the receiver.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ToastOverlayTest, ALongMessageWrapsOntoAtMostThreeLines)
{
    const auto &card = overlay->card();
    // Measures with the card's own font at the toast's size and weight, so that the widths
    // compared below match the card's text.
    QFont font = card.font();
    font.setPixelSize(ToastCard::textSize);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal lineWidth = ToastCard::cardWidth - 2 * ToastCard::textInset;

    const struct
    {
        QString message;
        qsizetype lines;
        bool elided;
    } cases[] = {
        { QStringLiteral("Copied"), 1, false },
        { QStringLiteral("“report.pdf” is already in “Documents”"), 2, false },
        { QStringLiteral("Can't move “a folder with a long name” into itself, because it would "
                         "land inside its own contents, over and over, without end, forever"),
          3, true },
        { QString(200, QLatin1Char('x')), 3, true },
    };
    for (const auto &c : cases) {
        // The clock stands still throughout the loop, so each message replaces the previous one on
        // the same visible card.
        center.show(c.message, QStringLiteral("exclamationmark.triangle.fill"));
        const auto lines = card.lines();
        EXPECT_EQ(lines.size(), c.lines) << c.message.toStdString();
        // U+2026 is the ellipsis, expected at the end of the last line just when the text exceeds
        // three lines. The run of 200 letters has no spaces, so it must break inside the word.
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.elided) << c.message.toStdString();
        for (const auto &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), lineWidth) << line.toStdString();
    }
}

} // namespace

TEST(ToastOverlayOnAShownWindow, ShowsToastsWhenLaidOverAWindowAlreadyOnScreen)
{
    ManualClock clock;
    ToastCenter center;
    QWidget host;
    host.resize(600, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // The browser may be rebuilt, and its overlay with it, while on screen.
    auto *overlay = new ToastOverlay(center, &host);
    // Qt doesn't show a child added to an already visible parent by itself, so the overlay has to
    // have made itself visible.
    EXPECT_TRUE(overlay->isVisible());
    center.show(QStringLiteral("Copied a to b"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(overlay->card().isVisible());
    EXPECT_EQ(overlay->card().geometry(), QRect(200, 125, 200, 150));
}
