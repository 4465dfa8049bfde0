/*
 * Checks how the coordinator steers the one shared preview panel. Toggling an item makes the
 * coordinator the panel's data source and shows, switches or hides the panel; attaching a browser
 * state makes a visible panel follow that state's selection. The panel outlives each coordinator,
 * so the cases also cover what remains of the link once a coordinator is gone.
 */
#include "QuickLookCoordinator.h"
#include "BrowserState.h"
#include "TestDir.h"
#include "windows/PreviewPanel.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using platform::PreviewPanel;

namespace {

/// Stands for the platform popover's window, which the browser-window test
/// recognises by its class name.
class TestPopoverWindow : public QWidget
{
    Q_OBJECT
};

/// A fresh coordinator over the shared panel, which every case leaves hidden.
class QuickLookCoordinatorTest : public testing::Test
{
protected:
    QuickLookCoordinatorTest()
    {
        dir.makeFile("a.txt", "first");
        dir.makeFile("b.txt", "second");
    }
    // The body of a destructor runs before the members are destroyed, so the panel is hidden while
    // its data source still exists.
    ~QuickLookCoordinatorTest() override { panel->orderOut(); }

    PreviewPanel *panel = PreviewPanel::shared();
    TestDir dir;
    QuickLookCoordinator coordinator;
    BrowserState state{ QUrl() };
};

} // namespace

TEST_F(QuickLookCoordinatorTest, ToggleOpensClosesAndSwitchesItems)
{
    ASSERT_NE(panel, nullptr);
    const auto a = dir.url("a.txt");
    const auto b = dir.url("b.txt");

    coordinator.toggle(a);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->dataSource(), &coordinator);
    EXPECT_EQ(panel->shownURL(), a);
    EXPECT_EQ(panel->windowTitle(), "a.txt");

    coordinator.toggle(b);
    EXPECT_TRUE(panel->isVisible()) << "another item switches without closing";
    EXPECT_EQ(panel->shownURL(), b);

    coordinator.toggle(b);
    EXPECT_FALSE(panel->isVisible());

    coordinator.toggle(b);
    EXPECT_TRUE(panel->isVisible()) << "a hidden panel opens again for the same item";
    EXPECT_EQ(panel->shownURL(), b);
}

TEST_F(QuickLookCoordinatorTest, AVisiblePanelFollowsTheSelectionAndAHiddenOneStaysShut)
{
    const auto a = dir.url("a.txt");
    const auto b = dir.url("b.txt");
    coordinator.attach(state);
    EXPECT_EQ(coordinator.boundState(), &state);

    // With the panel hidden the new selection is dropped, not remembered: the coordinator has no
    // item afterwards.
    state.selectSingle(a);
    EXPECT_FALSE(panel->isVisible()) << "a selection never opens the panel";
    EXPECT_EQ(coordinator.item(), nullptr);

    coordinator.toggle(a);
    state.selectSingle(b);
    EXPECT_EQ(panel->shownURL(), b);
    ASSERT_NE(coordinator.item(), nullptr);
    EXPECT_EQ(coordinator.item()->url(), b);

    state.setSelection(std::nullopt);
    EXPECT_TRUE(panel->isVisible()) << "clearing the selection leaves the panel open";
    EXPECT_EQ(coordinator.item(), nullptr);
    EXPECT_FALSE(panel->shownURL());
    EXPECT_EQ(panel->content(), PreviewPanel::Content::none);

    panel->orderOut();
    state.selectSingle(a);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(coordinator.item(), nullptr);
}

TEST_F(QuickLookCoordinatorTest, AttachDeliversTheCurrentSelectionOnceAndRebindsOnlyForANewState)
{
    const auto a = dir.url("a.txt");
    const auto b = dir.url("b.txt");
    // Opens the panel on another item first, because a hidden one would ignore the selection that
    // attaching delivers.
    coordinator.toggle(b);
    state.selectSingle(a);
    coordinator.attach(state);
    EXPECT_EQ(panel->shownURL(), a) << "the current value is delivered at once";

    // The state still selects a while the panel shows b. Binding a second time would deliver a
    // again and replace b.
    coordinator.toggle(b);
    coordinator.attach(state);
    EXPECT_EQ(panel->shownURL(), b) << "attaching the same state again changes nothing";

    BrowserState other{ QUrl() };
    coordinator.attach(other);
    EXPECT_EQ(coordinator.boundState(), &other);
    EXPECT_FALSE(panel->shownURL()) << "the new state has no selection";
    // Shows an item again so that a change in the earlier state would be visible if it still got
    // through.
    coordinator.toggle(b);
    state.selectSingle(a);
    EXPECT_EQ(panel->shownURL(), b) << "the earlier state is no longer followed";
}

TEST_F(QuickLookCoordinatorTest, ThePanelGoesAboveTheFirstVisibleBrowserWindow)
{
    QWidget preferences;
    preferences.show();
    TestPopoverWindow hiddenPopover;
    // Asking for the identifier creates the native window without showing it, so the popover is
    // passed over for being hidden and not for lacking a window. The preferences window is the
    // reverse: visible, but of the wrong class.
    hiddenPopover.winId();
    coordinator.toggle(dir.url("a.txt"));
    EXPECT_NE(panel->parentWindow(), &preferences);
    EXPECT_NE(panel->parentWindow(), &hiddenPopover);
    EXPECT_NE(panel->parentWindow(), panel) << "the panel fails the test itself";

    auto popover = std::make_unique<TestPopoverWindow>();
    popover->show();
    // Switching items on an open panel looks for the browser window again, which is how the
    // popover opened in the meantime is found.
    coordinator.toggle(dir.url("b.txt"));
    EXPECT_EQ(panel->parentWindow(), popover.get());
    EXPECT_EQ(panel->windowHandle()->transientParent(), popover->windowHandle());

    // Destroying the popover must clear the panel's parent as well, or it would point to a deleted
    // window.
    popover.reset();
    EXPECT_EQ(panel->parentWindow(), nullptr);
    coordinator.toggle(dir.url("a.txt"));
    EXPECT_TRUE(panel->isVisible()) << "with no browser window the panel shows on its own";
}

TEST_F(QuickLookCoordinatorTest, ADestroyedCoordinatorIsNoLongerTheDataSource)
{
    {
        QuickLookCoordinator shortLived;
        shortLived.toggle(dir.url("a.txt"));
        EXPECT_EQ(panel->dataSource(), &shortLived);
    }
    EXPECT_EQ(panel->dataSource(), nullptr);
    // Reloading asks the data source for its item; with the source reset the panel ends up empty
    // instead of calling a destroyed object.
    panel->reloadData();
    EXPECT_EQ(panel->content(), PreviewPanel::Content::none);
}

#include "QuickLookCoordinatorTest.moc"
