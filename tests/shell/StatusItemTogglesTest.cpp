/*
 * Checks how the tray icon, the global shortcut, the popover setting and drags over the icon show,
 * hide and place the browser's host, which is either a panel or a popover. The tests set the mode,
 * launch the delegate, feed events to the fakes and then compare visibility and position. Expected
 * panel positions are worked out in coordinates whose y axis points up and converted back to Qt's,
 * whose y axis points down. Where a reaction is queued, the manual clock has to run before the
 * result is read.
 */
#include "ShellFixture.h"

#include "DraggableStatusButton.h"
#include "PanelPlacement.h"
#include "PickerPanel.h"
#include "core/NotificationCenter.h"
#include "desktop/Application.h"
#include "events/EventMonitors.h"
#include "windows/Screen.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMimeData>

using platform::StatusItem;

namespace {

class StatusItemTogglesTest : public ShellFixture
{
protected:
    /// Launches with the icon at the top right of the screen.
    void launchUnderIcon(bool popoverMode)
    {
        // The mode is set before the launch so that the launch itself picks the host. The icon
        // rectangle can only follow it, because tray() reads the status item from the delegate.
        settings().setPopoverMode(popoverMode);
        launch();
        tray().setGeometry(kIcon);
    }

    /// Where the panel's top left goes when it hangs under the icon.
    QPoint underIcon() const
    {
        // Uses the frame size, not the content size, since the result is compared with pos(),
        // which includes the window frame. The icon is flipped to y-up for the placement, and the
        // answer is flipped back with the same size so that its top left corner can be read.
        const QSizeF size = m_delegate->panel()->frameGeometry().size();
        const QPointF origin = PanelPlacement::originUnderIcon(
                size, platform::Screen::toYUp(QRectF(kIcon)), PanelPlacement::displays());
        return platform::Screen::fromYUp(QRectF(origin, size)).topLeft().toPoint();
    }

    // A 22 by 22 icon touching the top edge of the screen and covering x 700 to 721.
    static constexpr QRect kIcon{ 700, 0, 22, 22 };
};

} // namespace

TEST_F(StatusItemTogglesTest, ALeftClickTogglesTheHostAndARightClickShowsTheMenuOnly)
{
    for (const bool popoverMode : { false, true }) {
        SCOPED_TRACE(popoverMode ? "popover" : "panel");
        launchUnderIcon(popoverMode);
        // Reads the host of the current mode at each call, so the same steps serve both passes of
        // the loop.
        const auto shown = [&] { return popoverMode ? popoverShown() : panelShown(); };
        ASSERT_TRUE(shown()) << "shown at launch";

        tray().click(StatusItem::Button::right);
        EXPECT_TRUE(shown()) << "the menu leaves the browser as it was";
        // One menu is expected in the second pass too, so the record has to start empty with each
        // launch.
        ASSERT_EQ(tray().shownMenus().size(), 1);
        EXPECT_EQ(tray().shownMenus().first(),
                  (QStringList{ "Preferences…", "Check for Updates…", "-", "Quit Quaddle" }));

        tray().click(StatusItem::Button::left);
        EXPECT_FALSE(shown());
        // Both hosts are checked, as a click that hid one and brought up the other would pass the
        // line above.
        EXPECT_FALSE(panelShown());
        EXPECT_FALSE(popoverShown());
        tray().click(StatusItem::Button::left);
        EXPECT_TRUE(shown());
        if (popoverMode) {
            EXPECT_EQ(delegate().popover()->anchorRect(), kIcon);
            EXPECT_EQ(delegate().popover()->shownEdge(), platform::Popover::Edge::bottom);
        } else {
            EXPECT_EQ(delegate().panel()->pos(), underIcon());
        }

        tray().click(StatusItem::Button::right);
        EXPECT_TRUE(shown());
        // Ends this pass's delegate before the next launch, which would otherwise build a second
        // one while the first is still alive.
        m_delegate.reset();
    }
}

TEST_F(StatusItemTogglesTest, APopoverShownBeforeTheTrayPlacedTheIconMovesUnderItOnceItIs)
{
    settings().setPopoverMode(true);
    launch();
    ASSERT_TRUE(popoverShown());
    // Without an icon rectangle the anchor is a single pixel at the cursor.
    EXPECT_EQ(delegate().popover()->anchorRect(), QRect(QCursor::pos(), QSize(1, 1)))
            << "no icon rectangle yet: hung from the cursor";
    // Taken while the popover is up, to be compared after the move: an equal count shows that the
    // move left no additional event monitor behind.
    const int monitors = platform::EventMonitors::monitorCount();

    tray().setGeometry(kIcon);
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(delegate().popover()->anchorRect(), kIcon);
    EXPECT_EQ(delegate().popover()->shownEdge(), platform::Popover::Edge::bottom);
    EXPECT_EQ(platform::EventMonitors::monitorCount(), monitors) << "moved, not shown again";

    tray().click(StatusItem::Button::left);
    ASSERT_FALSE(popoverShown());
    // Shifts the icon from x 700 to x 600, a real change of geometry that a shown popover would
    // have to follow.
    tray().setGeometry(kIcon.translated(-100, 0));
    EXPECT_FALSE(popoverShown()) << "a hidden popover stays hidden when the icon moves";
}

TEST_F(StatusItemTogglesTest, TheMenuItemsReachThePreferencesTheUpdaterAndQuit)
{
    launchUnderIcon(false);
    const auto choose = [&](const QString &title) {
        // The handler stays set after choose() returns, so it holds its own copy of the title. It
        // runs when the right click below brings up the menu, and a title that matches no action
        // triggers nothing, which the counters then reveal.
        tray().setMenuHandler([title](QMenu &menu) {
            for (QAction *action : menu.actions()) {
                if (action->text() == title)
                    action->trigger();
            }
        });
        tray().click(StatusItem::Button::right);
    };
    QMenu probe;
    tray().setMenuHandler([](QMenu &menu) {
        const QList<QAction *> actions = menu.actions();
        // The separator counts as an action: Preferences is at 0, the update check at 1, the
        // separator at 2 and Quit at 3.
        EXPECT_EQ(actions.at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        EXPECT_EQ(actions.at(3)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    });
    tray().click(StatusItem::Button::right);

    choose(QStringLiteral("Preferences…"));
    EXPECT_EQ(m_preferencesShown, 1);
    choose(QStringLiteral("Check for Updates…"));
    EXPECT_EQ(m_updateChecks, 1);
    bool terminating = false;
    // The probe menu serves as the context of the connection, which therefore ends with the test
    // body. A later willTerminate cannot write to the local flag.
    QObject::connect(&platform::Application::shared(), &platform::Application::willTerminate,
                     &probe, [&] { terminating = true; });
    choose(QStringLiteral("Quit Quaddle"));
    EXPECT_TRUE(terminating);
}

TEST_F(StatusItemTogglesTest, TheShortcutOpensThePanelWhereItWasOrAtTheCursor)
{
    launchUnderIcon(false);
    PickerPanel &panel = *delegate().panel();
    // Hidden first, then moved well away from the icon, so that the next show tells a kept
    // position from one under the icon.
    panel.orderOut();
    panel.move(40, 60);

    EXPECT_TRUE(m_hotKeys.press(defaultShortcut()));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(panel.pos(), QPoint(40, 60)) << "not under the icon";
    EXPECT_TRUE(m_hotKeys.press(defaultShortcut()));
    EXPECT_FALSE(panelShown());

    settings().setShowWindowAtCursorOnHotkey(true);
    QCursor::setPos(400, 300);
    EXPECT_TRUE(m_hotKeys.press(defaultShortcut()));
    // The size is read after the panel is shown and is used both for the origin and for the flip
    // back to y-down. The last check guards against a panel that simply stayed at (40, 60).
    const QSizeF size = panel.frameGeometry().size();
    const QPointF origin = delegate().originAtCursor(size);
    EXPECT_EQ(panel.pos(), platform::Screen::fromYUp(QRectF(origin, size)).topLeft().toPoint());
    EXPECT_NE(panel.pos(), QPoint(40, 60));
}

TEST_F(StatusItemTogglesTest, SwitchingTheModeMovesTheBrowserToTheOtherHostUnderTheIcon)
{
    launchUnderIcon(false);
    settings().setPopoverMode(true);
    // Lets the work queued by the change of mode run before the hosts are looked at.
    m_clock.runPending();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(delegate().popover()->anchorRect(), kIcon);

    // Also when the browser was hidden at the moment of the switch.
    delegate().popover()->performClose();
    settings().setPopoverMode(false);
    m_clock.runPending();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(delegate().panel()->pos(), underIcon());
}

TEST_F(StatusItemTogglesTest, DragsOfFilesOrImagesOverTheIconShowTheBrowserAndOthersDoNothing)
{
    launchUnderIcon(true);
    // The launch shows the popover, so it is closed here: the first case must start hidden for its
    // outcome to mean something.
    delegate().popover()->performClose();
    int posted = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
            DraggableStatusButton::statusItemFileDragEntered(),
            [&](const platform::Notification &) { ++posted; });

    // The flag decides both expectations of a case: whether one notification is posted and whether
    // the popover shows.
    const struct
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool opens;
    } cases[] = {
        { "plain text", [](QMimeData &data) { data.setText(QStringLiteral("words")); }, false },
        { "HTML", [](QMimeData &data) { data.setHtml(QStringLiteral("<b>x</b>")); }, false },
        { "a file",
          [](QMimeData &data) {
              data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/etc/hosts")) });
          },
          true },
        { "a web link",
          [](QMimeData &data) { data.setUrls({ QUrl(QStringLiteral("https://example.org/")) }); },
          true },
        { "PNG bytes alone", [](QMimeData &data) { data.setData("image/png", "\x89PNG"); }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        // The counter runs on over the cases, so each looks at its own difference. If two cases
        // have opened before, the third takes it from 2 to 3 and the difference is 1.
        const int before = posted;
        tray().enterDrag(data);
        m_clock.runPending();
        EXPECT_EQ(posted - before, c.opens ? 1 : 0);
        EXPECT_EQ(popoverShown(), c.opens);
        // Closes what this case opened, so that the next one starts hidden again.
        if (popoverShown()) {
            EXPECT_FALSE(delegate().dragInFlight()) << "read and cleared when the popover showed";
            delegate().popover()->performClose();
        }
    }
}
