/*
 * Covers the popover that hosts the browser in popover mode: what opens it, what closes it, which
 * event monitors it holds and when the focus step runs. Set-up launches in that mode, closes the
 * popover to count the application's own monitors, and shows it again, so each test starts with it
 * open. Closing and focusing can be put off to a later turn or a timer, so tests move the manual
 * clock with runPending() or advance() before they look at the result.
 */
#include "ShellFixture.h"

#include "ResizeContainerViewController.h"
#include "core/NotificationCenter.h"
#include "desktop/Application.h"
#include "dragdrop/DragHostView.h"
#include "events/EventMonitors.h"
#include "windows/BrowserWindowTest.h"
#include "windows/WindowHints.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

using namespace std::chrono_literals;
using platform::EventMonitors;

namespace {

class PopoverHostTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        // The mode has to be set before launch(), which then shows the popover instead of the
        // panel.
        settings().setPopoverMode(true);
        launch();
        tray().setGeometry(QRect(700, 0, 22, 22));
        // popover() dereferences the delegate's pointer, so set-up stops here if there is none
        // showing; the test body is then skipped.
        ASSERT_TRUE(popoverShown());
        popover().performClose();
        // Counted while the popover is closed. Taken while it shows, the baseline would include
        // its monitors and popoverMonitors() would come out as 0.
        m_baselineMonitors = EventMonitors::monitorCount();
        delegate().showPopover(nullptr);
    }

    platform::Popover &popover() { return *delegate().popover(); }
    /// The monitors beyond those of the application itself.
    int popoverMonitors() const { return EventMonitors::monitorCount() - m_baselineMonitors; }

    int m_baselineMonitors{ 0 };
};

} // namespace

TEST_F(PopoverHostTest, IsAFramelessPopoverThatTheBrowserWindowTestCounts)
{
    EXPECT_TRUE(QByteArrayView(popover().metaObject()->className()).contains("Popover"));
    EXPECT_TRUE(platform::BrowserWindowTest::passes(&popover()));
    EXPECT_EQ(popover().behavior(), platform::Popover::Behavior::applicationDefined);
    EXPECT_TRUE(popover().windowFlags().testFlag(Qt::FramelessWindowHint));
    // The cast gives null for another class, so this pins the type of the content widget.
    EXPECT_NE(qobject_cast<ResizeContainerViewController *>(popover().contentWidget()), nullptr);
    EXPECT_EQ(popover().contentSize(), QSize(720, 460));
}

TEST_F(PopoverHostTest, ItsMonitorsLiveExactlyWhileItShowsAndNeverTwice)
{
    const int shown = popoverMonitors();
    EXPECT_EQ(shown, 3) << "outside click, Escape, other applications' clicks";
    EXPECT_TRUE(delegate().hasPopoverMonitors());
    // Showing a popover that is already open must not install a second set: the count stays at 3,
    // not 6 or 9.
    delegate().showPopover(nullptr);
    delegate().showPopover(nullptr);
    EXPECT_EQ(popoverMonitors(), shown);
    popover().performClose();
    EXPECT_EQ(popoverMonitors(), 0);
    EXPECT_FALSE(delegate().hasPopoverMonitors());
    tray().click(platform::StatusItem::Button::left);
    // Reopening from the tray icon installs the full set once more after closing has removed it.
    EXPECT_EQ(popoverMonitors(), shown);
}

// With the setting on, a click in an alert or another application closes the popover, while one in
// the preferences, a menu or the popover itself doesn't. With it off, neither of the first two
// closes it.
TEST_F(PopoverHostTest, ClicksElsewhereCloseItAsTheSettingSaysExceptOnItsOwnWindows)
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Couldn't enable Start at Login"),
                      QStringLiteral("Denied."));
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    const struct
    {
        const char *name;
        bool closeOnOutsideClick;
        std::function<void()> click;
        bool stays;
    } cases[] = {
        { "an alert", true,
          [&] {
              alert.show();
              pressIn(&alert);
          },
          false },
        { "an alert, the setting off", false,
          [&] {
              alert.show();
              pressIn(&alert);
          },
          true },
        { "the visible preferences window", true,
          [&] {
              preferencesWindow().show();
              pressIn(&preferencesWindow());
          },
          true },
        { "a menu", true,
          [&] {
              menu.popup(QPoint(10, 10));
              pressIn(&menu);
          },
          true },
        { "the popover itself", true, [&] { pressIn(&popover()); }, true },
        { "another application", true,
          [&] {
              // The null window marks a click outside this application's windows; it arrives
              // through the global monitor instead of a window of ours.
              EventMonitors::deliverGlobalLeftMouseDown({ nullptr, QPointF(5, 5), 0 });
          },
          false },
        { "another application, the setting off", false,
          [&] {
              EventMonitors::deliverGlobalLeftMouseDown({ nullptr, QPointF(5, 5), 0 });
          },
          true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings().setClosePopoverOnOutsideClick(c.closeOnOutsideClick);
        // The case before may have closed the popover, so each one opens it again.
        delegate().showPopover(nullptr);
        ASSERT_TRUE(popoverShown());
        c.click();
        // Runs what the click has queued, so that a close put off to the next turn is counted.
        m_clock.runPending();
        EXPECT_EQ(popoverShown(), c.stays);
        // The windows are shared by all cases and must not stay open into the next. The
        // preferences window exists only once a case has asked for it, hence the check for null.
        alert.hide();
        menu.hide();
        if (m_preferences)
            m_preferences->hide();
    }
}

TEST_F(PopoverHostTest, EscapeClosesItUnlessAFieldIsBeingEdited)
{
    QLineEdit *edited = field(&popover());
    ASSERT_NE(edited, nullptr);
    QApplication::setActiveWindow(&popover());
    // The field can't hold the focus, and so can't take Escape, until its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popover()));
    edited->setFocus();
    ASSERT_TRUE(edited->hasFocus());
    QTest::keyClick(popover().windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(popoverShown()) << "the field takes Escape";

    // A press in the popover outside the field ends the editing; the press
    // goes on to what it hit.
    pressIn(&popover(), QPoint(popover().width() / 2, popover().height() - 30));
    EXPECT_FALSE(edited->hasFocus());
    EXPECT_TRUE(popoverShown());

    // Turned off only now, when no field is being edited, so the Escape that follows tests the key
    // by itself.
    settings().setClosePopoverOnOutsideClick(false);
    QTest::keyClick(popover().windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(popoverShown()) << "Escape closes it whatever the outside-click setting";

    // While it is closed, Escape reaches the windows as ever.
    QWidget other;
    other.show();
    int escapes = 0;
    // Counts the Escape presses and hands each event back, so that it goes on to the window.
    const auto token = EventMonitors::addLocalKeyDownMonitor([&](const platform::KeyEvent &event) {
        escapes += event.keyCode() == platform::KeyCode::escape;
        return std::optional(event);
    });
    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    // The monitor holds a reference to the local escapes, so it must be gone before the test
    // returns.
    EventMonitors::removeMonitor(token);
}

TEST_F(PopoverHostTest, APressInsideTheFieldBeingEditedKeepsTheEditing)
{
    QLineEdit *edited = field(&popover());
    QApplication::setActiveWindow(&popover());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popover()));
    edited->setFocus();
    ASSERT_TRUE(edited->hasFocus());
    // The field's centre is mapped into the popover's coordinates, which is where pressIn()
    // expects its point.
    pressIn(&popover(), edited->mapTo(&popover(), edited->rect().center()));
    EXPECT_TRUE(edited->hasFocus());
}

TEST_F(PopoverHostTest, AFinishedDragOutClosesItOnlyInPopoverMode)
{
    platform::NotificationCenter::defaultCenter().post(fileDragDidComplete());
    EXPECT_TRUE(popoverShown()) << "handled on the next turn";
    m_clock.runPending();
    EXPECT_FALSE(popoverShown());

    // Leaving popover mode brings up the panel on the next turn. The same notification must then
    // leave that panel open.
    settings().setPopoverMode(false);
    m_clock.runPending();
    ASSERT_TRUE(panelShown());
    platform::NotificationCenter::defaultCenter().post(fileDragDidComplete());
    m_clock.runPending();
    EXPECT_TRUE(panelShown());
}

TEST_F(PopoverHostTest, TheFocusStepFollowsEveryShowingExceptOneForADrag)
{
    // Lets the focus steps still due from set-up run first, so they can't be mistaken for later
    // ones. Set-up shows the popover twice, so the count is only required to be at least 1.
    m_clock.advance(AppDelegate::kFocusStepDelay);
    const int steps = delegate().focusStepCount();
    EXPECT_GE(steps, 1) << "after the showings of the set-up";
    popover().performClose();

    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(QStringLiteral("/etc/hosts")) });
    // A file drag over the tray icon opens the popover by itself, without a click.
    tray().enterDrag(files);
    m_clock.runPending();
    ASSERT_TRUE(popoverShown());
    m_clock.advance(1s);
    EXPECT_EQ(delegate().focusStepCount(), steps) << "none for the drag's showing";
    EXPECT_FALSE(delegate().dragInFlight());

    popover().performClose();
    tray().click(platform::StatusItem::Button::left);
    // One millisecond short of the delay nothing may have run; the next millisecond brings the
    // count to steps + 1.
    m_clock.advance(AppDelegate::kFocusStepDelay - 1ms);
    EXPECT_EQ(delegate().focusStepCount(), steps);
    m_clock.advance(1ms);
    EXPECT_EQ(delegate().focusStepCount(), steps + 1) << "the next showing runs it again";

    // A popover closed before its step is left alone.
    popover().performClose();
    tray().click(platform::StatusItem::Button::left);
    // Closed again before any time has passed, so the step this showing scheduled must not be
    // counted when the clock moves on.
    popover().performClose();
    m_clock.advance(1s);
    EXPECT_EQ(delegate().focusStepCount(), steps + 1);
}

TEST_F(PopoverHostTest, ShowingItNeverGivesItATaskbarEntryWhateverThePolicy)
{
    settings().setShowInDock(true);
    m_clock.runPending();
    // Closed and shown again so that the showing under test happens after the policy has changed.
    // The policy is checked too, as the taskbar hint would prove little if it were not regular.
    popover().performClose();
    delegate().showPopover(nullptr);
    m_clock.runPending();
    EXPECT_EQ(platform::Application::shared().activationPolicy(),
              platform::Application::ActivationPolicy::regular);
    EXPECT_TRUE(platform::WindowHints::skipsTaskbar(&popover()));
}
