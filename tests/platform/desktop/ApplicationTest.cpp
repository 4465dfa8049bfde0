/*
 * Checks the behaviour of Application as a whole: the taskbar policy, the main menu keys, hiding,
 * the about box, later launches and desktop switches. The widget tests build an Application and a
 * window with one text field for each case and send real key events to the active window. The
 * desktop test uses the X11 fixture, where a second connection plays the window manager. The last
 * test uses the shared Application, which outlives a single case.
 */
#include "desktop/Application.h"
#include "../x11/X11Fixture.h"
#include "TestEnvironment.h"
#include "core/NotificationCenter.h"
#include "desktop/ShortcutRecorder.h"
#include "events/EventMonitors.h"
#include "settings/UserDefaults.h"
#include "windows/WindowHints.h"

#include <QDBusConnection>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::Application;
using Policy = Application::ActivationPolicy;

namespace {

class ApplicationTest : public testing::Test
{
protected:
    ApplicationTest()
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_field = new QLineEdit;
        layout->addWidget(m_field);
    }

    // The window has to be active before keys are sent. The assertion leaves only this helper when
    // it fails, so the test itself goes on and its own checks fail too.
    void show(QWidget &window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Declared before the window, so it is destroyed after it and is there for as long as the
    // window is.
    Application m_application{ nullptr, QDBusConnection::sessionBus() };
    QWidget m_window;
    QLineEdit *m_field{ nullptr };
};

TEST_F(ApplicationTest, TheAccessoryPolicyKeepsEveryWindowOutOfTheTaskbar)
{
    show(m_window);
    EXPECT_FALSE(platform::WindowHints::skipsTaskbar(&m_window));
    // Takes effect at once on a window that is already shown, without hiding it first.
    m_application.setActivationPolicy(Policy::accessory);
    EXPECT_EQ(m_application.activationPolicy(), Policy::accessory);
    EXPECT_TRUE(platform::WindowHints::skipsTaskbar(&m_window));

    // Windows shown later follow the policy, also when shown again.
    QWidget later;
    later.show();
    EXPECT_TRUE(platform::WindowHints::skipsTaskbar(&later));
    later.hide();
    // One window is visible and the other hidden when the policy changes back. The visible one is
    // updated at once, the hidden one when it is shown again.
    m_application.setActivationPolicy(Policy::regular);
    EXPECT_FALSE(platform::WindowHints::skipsTaskbar(&m_window));
    later.show();
    EXPECT_FALSE(platform::WindowHints::skipsTaskbar(&later));
}

TEST_F(ApplicationTest, CtrlQQuitsAndCtrlHHidesWhileAWindowIsActive)
{
    m_application.installMainMenu();
    show(m_window);
    QSignalSpy terminating(&m_application, &Application::willTerminate);

    // Sent to the window handle rather than to a widget, so the key takes the usual way through
    // the application, where the main menu can see it before the field does.
    QTest::keyClick(m_window.windowHandle(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_TRUE(m_application.isHidden());
    m_application.unhide();
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_FALSE(m_application.isHidden());

    // Coming back from hiding does not promise that the window is active, and the next key needs
    // it to be.
    show(m_window);
    QTest::keyClick(m_window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminating.count(), 1);
    // Other keys, and the edit keys of a field, are left to the window.
    m_field->setFocus();
    for (Qt::Key key : { Qt::Key_A, Qt::Key_B, Qt::Key_C })
        QTest::keyClick(m_window.windowHandle(), key);
    // Select all and cut empty the field, and undo brings "abc" back, which shows that the three
    // edit keys reached the field and were not held back by the menu.
    QTest::keyClick(m_window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.windowHandle(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(m_field->text().isEmpty());
    QTest::keyClick(m_window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_field->text(), QStringLiteral("abc"));
    // Unchanged since Ctrl+Q, so none of the keys after it was taken for a quit.
    EXPECT_EQ(terminating.count(), 1);
    EXPECT_TRUE(m_window.isVisible());
}

TEST_F(ApplicationTest, AControlThatWantsTheKeyKeepsItFromTheMainMenu)
{
    platform::UserDefaults defaults;
    platform::Shortcuts shortcuts(defaults);
    auto *recorder
            = new platform::ShortcutRecorder(shortcuts, { QStringLiteral("toggle"), std::nullopt });
    m_window.layout()->addWidget(recorder);
    m_application.installMainMenu();
    show(m_window);
    QSignalSpy terminating(&m_application, &Application::willTerminate);

    QTest::mouseClick(recorder, Qt::LeftButton);
    // Recording is what makes the control want the key, so the rest would prove nothing without
    // it.
    ASSERT_TRUE(recorder->isRecording());
    QTest::keyClick(m_window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q is recorded as the shortcut and does not quit. The main menu has to give way to a
    // focused control that claims the key.
    EXPECT_EQ(terminating.count(), 0);
    EXPECT_EQ(recorder->text(), QStringLiteral("⌃Q"));
}

TEST_F(ApplicationTest, TheAboutBoxIsMadeOnceAndNamesTheVersion)
{
    // Set before the panel is first ordered, so the version is known when the box is made.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    m_application.orderFrontStandardAboutPanel();
    QMessageBox *box = m_application.aboutPanel();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // A box that is not modal lets the call return and leaves the other windows usable.
    EXPECT_FALSE(box->isModal());
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("1.2.3")));
    box->hide();
    m_application.orderFrontStandardAboutPanel();
    // The same pointer after hiding shows that the box is reused and not built again.
    EXPECT_EQ(m_application.aboutPanel(), box);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(ApplicationTest, ALaterLaunchReopensOrOpensItemsAndBringsHiddenWindowsBack)
{
    // This Application has to own the name first, or the launches below would have no one to
    // reach.
    ASSERT_EQ(
            m_application.startInstance({}).valueOr(platform::ApplicationInstance::Role::forwarded),
            platform::ApplicationInstance::Role::primary);
    QSignalSpy reopened(&m_application, &Application::reopened);
    QSignalSpy opened(&m_application, &Application::openURLs);
    show(m_window);
    // Hidden on purpose, so the later launch has something to bring back.
    m_application.hide();

    const QDBusConnection other
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    ASSERT_TRUE(platform::ApplicationInstance::forward(other, Application::identifier(), {}));
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_TRUE(m_window.isVisible());

    const QList<QUrl> urls{ QUrl::fromLocalFile(QStringLiteral("/tmp")) };
    ASSERT_TRUE(platform::ApplicationInstance::forward(other, Application::identifier(), urls));
    // One signal after two launches: the first, without items, was reported as a reopening and not
    // as an empty list to open.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<QList<QUrl>>(), urls);
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

class ApplicationOnXTest : public X11Fixture
{};

TEST_F(ApplicationOnXTest, ASwitchOfTheDesktopShownIsPostedOnTheWorkspaceCenter)
{
    // Written before the Application is made, so it starts out on desktop 0 and this value does
    // not count as a switch.
    m_other->setProperty32(m_other->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, { 0 });
    sync();
    Application application(m_app.get(), QDBusConnection::sessionBus());
    EXPECT_EQ(application.currentDesktop(), 0u);
    int switches = 0;
    // The token has to be kept, as the observer would be gone with it.
    const platform::ObserverToken observer
            = platform::NotificationCenter::workspaceCenter().addObserver(
                    Application::activeSpaceDidChangeNotification,
                    [&](const platform::Notification &) { ++switches; });

    m_other->setProperty32(m_other->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, { 2 });
    sync();
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(application.currentDesktop(), 2u);
    // Written again with the same desktop, it is no switch.
    m_other->setProperty32(m_other->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, { 2 });
    sync();
    // X reports a property as changed on every write, even of the same value, so the Application
    // has to compare with the desktop it knows before it posts.
    EXPECT_EQ(switches, 1);
    m_other->setProperty32(m_other->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, { 0 });
    sync();
    EXPECT_EQ(switches, 2);
}

TEST(SharedApplication, TheMainMenuOneTestCaseInstalledIsGoneInTheNext)
{
    // Taken before the menu is installed, so the check at the end compares with the monitors that
    // were there anyway and does not assume there were none.
    const int monitors = platform::EventMonitors::monitorCount();
    Application::shared().installMainMenu();
    ASSERT_TRUE(Application::shared().isMainMenuInstalled());

    // Ends this case and starts the next, as the test main does.
    TestEnvironment::endTest();
    // Starting a case again leaves the environment as the test main expects it when it ends this
    // test.
    TestEnvironment::beginTest();

    EXPECT_EQ(platform::EventMonitors::monitorCount(), monitors)
            << "no Ctrl+Q or Ctrl+H of an earlier case waits for the keys";
    EXPECT_FALSE(Application::shared().isMainMenuInstalled());
}

} // namespace
