/*
 * Checks how NotificationCenter delivers to its observers and when it stops doing so. Each test
 * has a center of its own, so no observer is shared between them. An observer lasts as long as its
 * token, which is why the tokens are kept in named variables even where they are not used again.
 */
#include "core/NotificationCenter.h"

#include <QUrl>

#include <gtest/gtest.h>

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

TEST(NotificationCenter, DeliversByNameInOrderWithObject)
{
    NotificationCenter center;
    QStringList seen;
    auto first = center.addObserver(QStringLiteral("a"), [&](const Notification &n) {
        seen << QStringLiteral("first:") + n.object.toUrl().path();
    });
    auto second = center.addObserver(QStringLiteral("a"), [&](const Notification &n) {
        seen << QStringLiteral("second:") + n.object.toUrl().path();
    });
    // An empty name observes every notification, so this one sees "a", after the two registered
    // before it, and also "b", which no other observer takes.
    auto any = center.addObserver(QString(), [&](const Notification &n) { seen << n.name; });
    center.post(QStringLiteral("a"),
                QVariant::fromValue(QUrl::fromLocalFile(QStringLiteral("/x"))));
    center.post(QStringLiteral("b"));
    EXPECT_EQ(seen, QStringList({ "first:/x", "second:/x", "a", "b" }));
}

TEST(NotificationCenter, TokenRemovesTheObserverWhenResetOrDestroyed)
{
    NotificationCenter center;
    int count = 0;
    {
        auto token
                = center.addObserver(QStringLiteral("a"), [&](const Notification &) { ++count; });
        center.post(QStringLiteral("a"));
        // Moving hands the registration on: the post after it still counts, and the observer goes
        // when the new token is destroyed at the end of the block. That makes two calls out of
        // three posts.
        ObserverToken moved = std::move(token);
        center.post(QStringLiteral("a"));
    }
    center.post(QStringLiteral("a"));
    EXPECT_EQ(count, 2);
}

TEST(NotificationCenter, ObserverWithADestroyedContextIsSkipped)
{
    NotificationCenter center;
    int count = 0;
    auto context = std::make_unique<QObject>();
    auto token = center.addObserver(
            QStringLiteral("a"), [&](const Notification &) { ++count; }, context.get());
    center.post(QStringLiteral("a"));
    // The token is still held here, so it is the loss of the context object alone that ends
    // delivery.
    context.reset();
    center.post(QStringLiteral("a"));
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, ObserversRemovedDuringDeliveryAreNotCalled)
{
    NotificationCenter center;
    int laterCalls = 0;
    // Declared before the first observer, whose block resets it, and filled only after it, so that
    // the observer to be removed comes second in the order of delivery.
    ObserverToken later;
    auto first
            = center.addObserver(QStringLiteral("a"), [&](const Notification &) { later.reset(); });
    later = center.addObserver(QStringLiteral("a"), [&](const Notification &) { ++laterCalls; });
    center.post(QStringLiteral("a"));
    EXPECT_EQ(laterCalls, 0);
}
