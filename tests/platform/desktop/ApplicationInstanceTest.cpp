/*
 * Checks that one process at a time owns the application's name on the session bus and that later
 * launches pass their items to it. Both sides live in this process: the running instance uses the
 * default connection, and the launches after it use a second one named "other". Signal spies on
 * the running instance show what reached it. The tests on the bus need a session bus; the one for
 * arguments works on strings alone.
 */
#include "desktop/ApplicationInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::ApplicationInstance;
using Role = ApplicationInstance::Role;

namespace {

const QString identifier = QStringLiteral("com.quaddle.QuaddleTest");

/// A second connection to the session bus, as another process would have.
QDBusConnection otherProcess()
{
    // Qt returns the existing connection when the name is already in use, so repeated calls within
    // one test share a single connection.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
}

class ApplicationInstanceTest : public testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so a missing bus is reported once
    // and not as a string of odd failures.
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }
    // Forgets the named connection, so the next test opens a fresh one that holds no names.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("other")); }
};

TEST_F(ApplicationInstanceTest, TheFirstLaunchHoldsTheNameAndLaterOnesHandItTheirItems)
{
    ApplicationInstance running(identifier);
    // The fallback is the role that is not expected, so a claim that failed with an error cannot
    // pass as the right answer. The later checks with valueOr() do the same.
    ASSERT_EQ(running.claim().valueOr(Role::forwarded), Role::primary);
    EXPECT_TRUE(running.isPrimary());
    EXPECT_TRUE(ApplicationInstance::isRunning(otherProcess(), identifier));
    QSignalSpy opened(&running, &ApplicationInstance::opened);
    QSignalSpy activated(&running, &ApplicationInstance::activated);

    // A space and a letter outside ASCII show that the URLs come through the bus unchanged.
    const QList<QUrl> urls{ QUrl::fromLocalFile(QStringLiteral("/home/a/Notes")),
                            QUrl::fromLocalFile(QStringLiteral("/home/a/b c/ä.txt")) };
    ApplicationInstance second(identifier, otherProcess());
    const auto role = second.claim(urls);
    ASSERT_TRUE(role) << role.error().toStdString();
    EXPECT_EQ(*role, Role::forwarded);
    EXPECT_FALSE(second.isPrimary());
    // The items have arrived by the time claim() returns, so no further waiting is needed.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<QList<QUrl>>(), urls);

    // A launch without items asks the running instance to come forward.
    ApplicationInstance third(identifier, otherProcess());
    EXPECT_EQ(third.claim().valueOr(Role::primary), Role::forwarded);
    EXPECT_EQ(activated.count(), 1);
    // Still 1 from the second launch: a launch without items does not send an empty list to be
    // opened.
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(ApplicationInstanceTest, AnswersTheStandardInterfaceAtThePathOfItsName)
{
    ApplicationInstance running(identifier);
    ASSERT_TRUE(running.claim());
    // The path is the name with its dots turned into slashes and one put in front. Callers that
    // know only the name rely on this to find the object.
    EXPECT_EQ(ApplicationInstance::objectPath(identifier),
              QStringLiteral("/com/quaddle/QuaddleTest"));
    QSignalSpy opened(&running, &ApplicationInstance::opened);
    QSignalSpy activated(&running, &ApplicationInstance::activated);

    // As a file manager or a launcher calls it, with its platform data.
    const QDBusConnection bus = otherProcess();
    const QString path = ApplicationInstance::objectPath(identifier);
    auto call = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
                identifier, path, ApplicationInstance::interfaceName, method);
        message.setArguments(arguments);
        // The object called lives in this same thread. BlockWithGui keeps the event loop running
        // during the wait, so the object can answer; a plain blocking call would hold up its own
        // reply.
        const QDBusMessage reply = bus.call(message, QDBus::BlockWithGui);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage)
                << method.toStdString() << ": " << reply.errorMessage().toStdString();
    };
    const QVariantMap platformData{ { QStringLiteral("desktop-startup-id"),
                                      QStringLiteral("files-1") } };
    call(QStringLiteral("Activate"), { platformData });
    call(QStringLiteral("Open"),
         { QStringList{ QStringLiteral("file:///srv/data/"), QStringLiteral("not a uri") },
           platformData });
    call(QStringLiteral("ActivateAction"),
         { QStringLiteral("new-window"), QVariantList{}, platformData });
    // Activate is counted once. ActivateAction is answered without an error but does not count as
    // an activation.
    EXPECT_EQ(activated.count(), 1);
    ASSERT_EQ(opened.count(), 1);
    // The entry that is not a URI is dropped, and the good one beside it is still opened.
    EXPECT_EQ(opened.at(0).at(0).value<QList<QUrl>>(),
              QList<QUrl>{ QUrl(QStringLiteral("file:///srv/data/")) });

    QDBusMessage introspect = QDBusMessage::createMethodCall(
            identifier, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
    const QDBusReply<QString> xml = bus.call(introspect, QDBus::BlockWithGui);
    // The description must list the interface and its methods, so that tools which look before
    // they call can find Open.
    ASSERT_TRUE(xml.isValid());
    EXPECT_TRUE(
            xml.value().contains(QStringLiteral("interface name=\"org.freedesktop.Application\"")));
    EXPECT_TRUE(xml.value().contains(QStringLiteral("method name=\"Open\"")));
}

TEST_F(ApplicationInstanceTest, TheNameIsFreeAgainWhenTheRunningInstanceGoes)
{
    {
        ApplicationInstance running(identifier);
        ASSERT_TRUE(running.claim());
    }
    EXPECT_FALSE(ApplicationInstance::isRunning(otherProcess(), identifier));
    ApplicationInstance next(identifier, otherProcess());
    EXPECT_EQ(next.claim().valueOr(Role::forwarded), Role::primary);
}

TEST_F(ApplicationInstanceTest, WithoutABusTheClaimFails)
{
    // A connection object made from a name that was never connected is a disconnected one, which
    // stands for a session without a bus. The claim then gives an error instead of a role.
    ApplicationInstance lonely(identifier, QDBusConnection(QStringLiteral("never connected")));
    EXPECT_FALSE(lonely.claim());
    EXPECT_FALSE(ApplicationInstance::isRunning(QDBusConnection(QStringLiteral("never connected")),
                                                identifier));
}

struct ArgumentCase
{
    const char *argument;
    const char *url;
};

TEST(ApplicationInstanceArguments, PathsAreMadeAbsoluteAndURLsStandAsTheyAre)
{
    // Relative paths are resolved against /home/a, so "../b/c.txt" becomes /home/b/c.txt, and a
    // closing slash is dropped. "a:b" is taken as a file name although it could be read as a
    // scheme and a path. A URL that is already escaped is not escaped again, while a space in a
    // path becomes %20.
    const ArgumentCase cases[]{
        { "Notes", "file:///home/a/Notes" },
        { "../b/c.txt", "file:///home/b/c.txt" },
        { ".", "file:///home/a" },
        { "/srv/data/", "file:///srv/data" },
        { "file:///srv/x%20y", "file:///srv/x%20y" },
        { "quaddle:///recents", "quaddle:///recents" },
        { "a:b", "file:///home/a/a:b" },
        { "with space", "file:///home/a/with%20space" },
    };
    for (const ArgumentCase &test : cases) {
        const QList<QUrl> urls = ApplicationInstance::urlsFromArguments(
                { QString::fromUtf8(test.argument) }, QStringLiteral("/home/a"));
        // Asserted because the next line takes the first element, which an empty list does not
        // have.
        ASSERT_EQ(urls.size(), 1) << test.argument;
        EXPECT_EQ(urls.front().toString(QUrl::FullyEncoded), QString::fromUtf8(test.url))
                << test.argument;
    }
    // An empty argument gives no URL at all, rather than the folder it would be resolved against.
    EXPECT_TRUE(
            ApplicationInstance::urlsFromArguments({ QString() }, QStringLiteral("/")).isEmpty());
}

} // namespace
