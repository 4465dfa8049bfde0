/*
 * Checks when a ToastCenter shows, replaces and drops its toast. A manual clock is made before
 * each center, so dismissals come due only as advance() moves the time. A show() changes current()
 * at once and starts the two-second period afresh, and the tests stop one millisecond before its
 * end and then step onto it.
 */
#include "ToastCenter.h"
#include "testing/ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using platform::ManualClock;

namespace {

TEST(ToastCenter, ALaterShowReplacesTheToastAndMovesTheDismissal)
{
    ManualClock clock;
    ToastCenter center;
    EXPECT_FALSE(center.current().has_value());

    center.show(QStringLiteral("Saved “a.png”"), QStringLiteral("checkmark.circle.fill"));
    ASSERT_TRUE(center.current().has_value());
    EXPECT_EQ(center.current()->message, QStringLiteral("Saved “a.png”"));
    EXPECT_EQ(center.current()->icon, QStringLiteral("checkmark.circle.fill"));

    clock.advance(1s);
    center.show(QStringLiteral("Moved 2 items"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(center.current()->message, QStringLiteral("Moved 2 items")) << "replaced at once";

    clock.advance(1s);
    ASSERT_TRUE(center.current().has_value()) << "no dismissal 2 s after the first show";
    EXPECT_EQ(center.current()->message, QStringLiteral("Moved 2 items"));
    // Now at 2.999 s. The second toast was shown at 1 s, so it is due to go at 3 s.
    clock.advance(999ms);
    EXPECT_TRUE(center.current().has_value());
    clock.advance(1ms);
    EXPECT_FALSE(center.current().has_value()) << "gone 2 s after the last show";
}

TEST(ToastCenter, ShowingTheSameToastAgainIsAChangeAndRestartsThePeriod)
{
    ManualClock clock;
    ToastCenter center;
    QSignalSpy spy(&center, &ToastCenter::currentChanged);
    const auto message = QStringLiteral("“a” is already there");
    const auto icon = QStringLiteral("exclamationmark.triangle.fill");

    center.show(message, icon);
    // A copy, since the next show() replaces what current() holds.
    const auto first = *center.current();
    clock.advance(1500ms);
    center.show(message, icon);
    const auto second = *center.current();
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second) << "a new id makes the same text a new toast";
    EXPECT_EQ(spy.count(), 2);

    // Runs from 1.5 s to 3.499 s, past the 2 s at which the first toast was due. That dismissal
    // must not take the second toast away.
    clock.advance(1999ms);
    EXPECT_EQ(center.current(), second);
    clock.advance(1ms);
    EXPECT_FALSE(center.current().has_value());
    // Two signals came from the shows, and the third from the dismissal.
    EXPECT_EQ(spy.count(), 3);
    clock.advance(10s);
    EXPECT_EQ(spy.count(), 3) << "one dismissal, no stale one after it";
}

TEST(ToastCenter, APendingDismissalOutlivingItsCenterDoesNothing)
{
    ManualClock clock;
    auto center = std::make_unique<ToastCenter>();
    center->show(QStringLiteral("Copied"), QStringLiteral("checkmark.circle.fill"));
    center.reset();
    // Goes past the two seconds, so a dismissal still in the queue would run with its center
    // destroyed.
    clock.advance(3s);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

} // namespace
