/*
 * Follows an update check from the request to the dialog it ends in and the page that may be
 * opened. Feeds come from a local server through the shared Downloader, AlertRecorder keeps each
 * dialog and answers it, and FakeWorkspace records what would be opened. Most tests serve a feed,
 * create a controller for it and call check(), which returns once a further dialog was recorded;
 * dialog() then reads that one. Version comparison, feed parsing and the built configuration are
 * tested directly, without a server.
 */
#include "net/UpdaterController.h"
#include "LocalHttpServer.h"
#include "net/Downloader.h"
#include "testing/AlertRecorder.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

using platform::AlertRecorder;
using platform::UpdaterController;
using Outcome = UpdaterController::Outcome;

namespace {

class UpdaterControllerTest : public testing::Test
{
protected:
    // The installed version is 0.4.1 unless a test says otherwise, and the versions in the feeds
    // are chosen around it.
    std::unique_ptr<UpdaterController>
    controllerFor(const QByteArray &path, const QString &current = QStringLiteral("0.4.1"))
    {
        return std::make_unique<UpdaterController>(
                UpdaterController::Configuration{ m_server.url(path), current });
    }

    // Tests serve the same path again to change the feed for their next controller.
    void serve(const QByteArray &path, const QByteArray &body, int status = 200)
    {
        m_server.route(path, { status, { { "Content-Type", "application/json" } }, body });
    }

    /// Checks and waits for the dialog.
    void check(UpdaterController &controller)
    {
        // Dialogs of earlier checks stay in the recorder, so the wait is for one more than before
        // and not for any at all.
        const std::size_t before = m_alerts.alerts().size();
        controller.checkForUpdates();
        ASSERT_TRUE(m_clock.runUntil([&] { return m_alerts.alerts().size() > before; }));
    }

    /// Waits until no download is left and what they handed to the main
    /// queue has run.
    void settle()
    {
        // The order matters: a finished download may still have left work for the main thread, so
        // the downloads are awaited first and the two queues drained after. Tests that expect no
        // further dialog rely on this.
        ASSERT_TRUE(m_clock.runUntil(
                [] { return platform::Downloader::shared().pendingCount() == 0; }));
        QCoreApplication::sendPostedEvents();
        m_clock.runPending();
    }

    // Needs at least one recorded dialog, so call it only after a check has shown one.
    const platform::Alert &dialog() const { return m_alerts.alerts().back(); }

    platform::ManualClock m_clock;
    LocalHttpServer m_server;
    // Dialogs are answered with the button at index 1, which is "Later" when a release is
    // announced, until setAnswer() picks another.
    AlertRecorder m_alerts{ 1 };
    platform::FakeWorkspace m_workspace;
};

TEST_F(UpdaterControllerTest, ANewerReleaseIsAnnouncedWithItsPage)
{
    // Newer only if the parts are compared as numbers: 10 is greater than 4, whereas as text
    // "0.10.0" sorts before "0.4.1".
    serve("/feed.json", R"({ "version": "0.10.0", "url": "https://example.org/quaddle/0.10.0" })");
    auto controller = controllerFor("/feed.json");
    // Attached before the check starts, so that the signal cannot be missed.
    QSignalSpy finished(controller.get(), &UpdaterController::checkFinished);
    check(*controller);
    ASSERT_EQ(finished.count(), 1);
    const auto result = finished.at(0).at(0).value<UpdaterController::Check>();
    EXPECT_EQ(result.outcome, Outcome::newer);
    EXPECT_EQ(result.latest->version, QStringLiteral("0.10.0"));

    EXPECT_EQ(dialog().message, QStringLiteral("A new version of Quaddle is available!"));
    EXPECT_EQ(dialog().informativeText,
              QStringLiteral("Quaddle 0.10.0 is now available—you have 0.4.1."));
    EXPECT_EQ(dialog().buttons,
              (QStringList{ QStringLiteral("Show Release"), QStringLiteral("Later") }));
    // "Later" opens nothing; "Show Release" opens the page.
    EXPECT_TRUE(m_workspace.calls().empty());
    // Index 0 is "Show Release". The same controller is used again, which also shows that a
    // finished check leaves it ready for the next.
    m_alerts.setAnswer(0);
    check(*controller);
    ASSERT_EQ(m_workspace.calls().size(), 1u);
    EXPECT_EQ(m_workspace.calls().front().urls,
              QList<QUrl>{ QUrl(QStringLiteral("https://example.org/quaddle/0.10.0")) });
}

TEST_F(UpdaterControllerTest, TheSameOrAnOlderReleaseIsUpToDate)
{
    // The second feed equals 0.4.1, since a leading v is ignored and a missing part counts as
    // zero. The third has a page, but an older release must not offer it.
    const char *feeds[]{ R"({ "version": "0.4.1" })", R"({ "version": "v0.4.1.0" })",
                         R"({ "version": "0.3.9", "url": "https://example.org" })" };
    for (const char *feed : feeds) {
        serve("/feed.json", feed);
        auto controller = controllerFor("/feed.json");
        check(*controller);
        EXPECT_EQ(dialog().message, QStringLiteral("You're up to date!")) << feed;
        EXPECT_EQ(dialog().informativeText,
                  QStringLiteral("Quaddle 0.4.1 is currently the newest version available."));
        EXPECT_EQ(dialog().buttons, QStringList{ QStringLiteral("OK") });
    }
}

TEST_F(UpdaterControllerTest, AMalformedFeedIsAFailedCheck)
{
    // Each feed breaks one expectation: it is not JSON, not an object, has no version, has a
    // version that is not a string, or one whose parts are not all numbers. The last is well
    // formed and would be newer, so only its size beyond kMaximumFeedSize can rule it out.
    const QByteArray feeds[]{
        "not json",
        R"(["0.5.0"])",
        R"({ "name": "Quaddle" })",
        R"({ "version": 5 })",
        R"({ "version": "0.5.0-beta" })",
        R"({ "version": "five" })",
        QByteArray(R"({ "version": "9.0", "padding": ")")
                + QByteArray(UpdaterController::kMaximumFeedSize, 'x') + "\" }",
    };
    for (const QByteArray &feed : feeds) {
        serve("/feed.json", feed);
        auto controller = controllerFor("/feed.json");
        check(*controller);
        EXPECT_EQ(dialog().style, platform::Alert::Style::Warning);
        EXPECT_EQ(dialog().message, QStringLiteral("Couldn't check for updates"));
        EXPECT_EQ(dialog().informativeText,
                  QStringLiteral("The release feed isn't in the expected form."))
                << feed.left(60).toStdString();
    }
}

TEST_F(UpdaterControllerTest, AnUnreachableOrMissingFeedIsAFailedCheck)
{
    // Listens just long enough to learn a free port. After close() a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(closed.serverPort()));
    closed.close();
    UpdaterController unreachable({ nowhere, QStringLiteral("0.4.1") });
    check(unreachable);
    EXPECT_EQ(dialog().message, QStringLiteral("Couldn't check for updates"));
    // The wording comes from the failed connection and may vary, so only its presence is checked.
    EXPECT_FALSE(dialog().informativeText.isEmpty());

    auto missing = controllerFor("/nothing-here.json");
    check(*missing);
    EXPECT_EQ(dialog().message, QStringLiteral("Couldn't check for updates"));
}

TEST_F(UpdaterControllerTest, WithoutAFeedItSaysItCannotCheck)
{
    UpdaterController controller({ QUrl(), QStringLiteral("0.4.1") });
    controller.checkForUpdates();
    // No wait is needed here, unlike in check(): without a feed URL the dialog is shown before
    // checkForUpdates() returns.
    ASSERT_EQ(m_alerts.alerts().size(), 1u);
    EXPECT_EQ(dialog().message, QStringLiteral("Updates aren't available"));
    EXPECT_EQ(dialog().informativeText,
              QStringLiteral("This copy of Quaddle was built without a release feed, so it "
                             "can't check for newer versions."));
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(UpdaterControllerTest, ARequestWhileCheckingIsThatCheck)
{
    serve("/feed.json", R"({ "version": "0.4.1" })");
    auto controller = controllerFor("/feed.json");
    controller->checkForUpdates();
    EXPECT_TRUE(controller->isChecking());
    // Joins the check already under way, so the counts below must stay at one dialog and one
    // request.
    controller->checkForUpdates();
    ASSERT_TRUE(m_clock.runUntil([&] { return !m_alerts.alerts().empty(); }));
    // The first dialog has ended the wait above. Settling gives a second one the chance to appear
    // before they are counted.
    settle();
    EXPECT_EQ(m_alerts.alerts().size(), 1u);
    EXPECT_EQ(m_server.requestCount(), 1);
    EXPECT_FALSE(controller->isChecking());
}

TEST_F(UpdaterControllerTest, AControllerGoneBeforeTheAnswerShowsNothing)
{
    serve("/feed.json", R"({ "version": "9.0" })");
    auto controller = controllerFor("/feed.json");
    controller->checkForUpdates();
    // Destroyed while its check is still running. The feed offers 9.0, so a controller that lived
    // on would have shown a dialog.
    controller.reset();
    // Makes sure that the request did reach the server; otherwise the missing dialog could simply
    // mean that nothing was sent.
    ASSERT_TRUE(m_clock.runUntil([&] { return m_server.requestCount() == 1; }));
    settle();
    EXPECT_TRUE(m_alerts.alerts().empty());
}

TEST(UpdaterControllerVersions, CompareNumericallyPartByPart)
{
    struct Case
    {
        const char *a;
        const char *b;
        // 1 if a is newer, 0 if they are equal, -1 if a is older, and empty if either text is not
        // a version.
        std::optional<int> order;
    };
    const Case cases[]{
        { "0.10.0", "0.9.9", 1 },    { "1.2", "1.2.0", 0 },
        { "v2.0", "2", 0 },          { "1.0.1", "1.0.10", -1 },
        { "1.2.3", "1.2.3.1", -1 },  { "1.x", "1.0", std::nullopt },
        { "", "1.0", std::nullopt }, { "1..2", "1.2", std::nullopt },
    };
    for (const Case &test : cases)
        EXPECT_EQ(UpdaterController::compareVersions(QString::fromLatin1(test.a),
                                                     QString::fromLatin1(test.b)),
                  test.order)
                << test.a << " vs " << test.b;
}

TEST(UpdaterControllerFeed, OffersOnlyPagesOnTheWeb)
{
    struct Case
    {
        const char *url;
        bool offered;
    };
    const Case cases[]{
        { "https://example.org/release", true },
        { "http://example.org/release", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "", false },
    };
    for (const Case &test : cases) {
        const auto release = UpdaterController::parseFeed(
                QStringLiteral(R"({ "version": "1.0", "url": "%1" })")
                        .arg(QString::fromLatin1(test.url))
                        .toUtf8());
        // An unsuitable page does not spoil the feed: the release is still returned, just without
        // a page.
        ASSERT_TRUE(release) << test.url;
        EXPECT_EQ(release->page.has_value(), test.offered) << test.url;
    }
}

TEST(UpdaterControllerBuild, TheBuiltConfigurationCarriesTheProjectsVersion)
{
    const auto built = UpdaterController::Configuration::built();
    // Checks only that the optional holds a value, meaning that the built version can be parsed;
    // which way the comparison goes does not matter.
    EXPECT_TRUE(UpdaterController::compareVersions(built.currentVersion, QStringLiteral("0")))
            << built.currentVersion.toStdString();
}

} // namespace
