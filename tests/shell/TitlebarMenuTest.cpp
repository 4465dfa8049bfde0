/*
 * Checks the title bar's controls and what they are built on: the name of the global shortcut, the
 * key caps that spell it out, the toggle between popover and window, the overflow menu and the
 * shared updater. Settings and shortcuts are separate objects over one store of defaults, and the
 * widgets are expected to follow changes made through either while they are shown. Tests on the
 * fixture get fresh stores and fakes each time, whereas the preferences window, the updater and
 * the application are reached as shared instances.
 */
#include "TitlebarMenu.h"
#include "AppSettings.h"
#include "GlobalShortcutName.h"
#include "HotkeyCaps.h"
#include "KeyCap.h"
#include "PreferencesWindowController.h"
#include "Updater.h"
#include "desktop/Application.h"
#include "desktop/Shortcuts.h"
#include "settings/UserDefaults.h"
#include "testing/AlertRecorder.h"
#include "testing/FakeGlobalHotKeys.h"
#include "testing/FakeLoginItemService.h"
#include "testing/SharedInstancesReset.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using platform::Shortcut;
namespace ModifierFlag = platform::ModifierFlag;
namespace KeyCode = platform::KeyCode;

namespace {

const Shortcut controlOptionCommandP{ KeyCode::p, ModifierFlag::control | ModifierFlag::option
                                                          | ModifierFlag::command };

TEST(GlobalShortcutName, TogglePickerDefaultsToControlOptionCommandP)
{
    const platform::Shortcuts::Name &name = GlobalShortcutName::togglePicker();
    EXPECT_EQ(name.rawValue, QStringLiteral("togglePicker"));
    ASSERT_TRUE(name.defaultShortcut);
    EXPECT_EQ(*name.defaultShortcut, controlOptionCommandP);
    // The raw number is pinned as well. Both sides of the comparison above use the same flag
    // constants, so a change in their values would go unnoticed there.
    EXPECT_EQ(name.defaultShortcut->modifiers, 0x1C0000u);
    // The command modifier is displayed as ⌃, as the caps for command with K show further down,
    // and option as ⌥. That leaves ❖ for control.
    EXPECT_EQ(name.defaultShortcut->displayText(), QStringLiteral("⌃⌥❖P"));
    // Made once: every use refers to the same name.
    EXPECT_EQ(&GlobalShortcutName::togglePicker(), &name);
    // The key under which the shortcut is stored: a prefix followed by the raw name. Changing
    // either part would lose sight of shortcuts already saved.
    EXPECT_EQ(platform::Shortcuts::userDefaultsKey(name.rawValue),
              QStringLiteral("globalShortcut_togglePicker"));
}

// Unrelated to the fixture of the same name in ShellFixture.h, which is not included here; the
// unnamed namespace keeps the two apart. HotkeyCapsTest is a mere alias of it, while the title bar
// tests derive from it.
class ShellFixture : public testing::Test
{
protected:
    // Declared first because the settings and the shortcuts below are constructed from it. Members
    // are built in this order and destroyed in reverse, so the store outlives both users.
    platform::UserDefaults m_defaults;
    platform::FakeLoginItemService m_loginItem;
    platform::FakeGlobalHotKeys m_hotKeys;
    AppSettings m_settings{ m_defaults, m_loginItem };
    platform::Shortcuts m_shortcuts{ m_defaults };
};

using HotkeyCapsTest = ShellFixture;

TEST_F(HotkeyCapsTest, OneCapPerCharacterOfTheShortcutsDisplayText)
{
    HotkeyCaps caps(m_shortcuts);
    caps.show();
    EXPECT_EQ(caps.keys(), (QStringList{ "⌃", "⌥", "❖", "P" }));
    // Children are found in the order they were added, so index 3 is the last cap, the one for the
    // key itself.
    const auto drawn = caps.findChildren<KeyCap *>();
    ASSERT_EQ(drawn.size(), 4);
    EXPECT_EQ(drawn.at(3)->label(), QStringLiteral("P"));

    struct Case
    {
        Shortcut shortcut;
        QStringList keys;
    };
    // A key named with several characters is spread over several caps.
    const Case cases[]{
        { Shortcut(KeyCode::f5, ModifierFlag::command), { "⌃", "F", "5" } },
        { Shortcut(KeyCode::space, ModifierFlag::option), { "⌥", "S", "p", "a", "c", "e" } },
        { Shortcut(KeyCode::k, ModifierFlag::command | ModifierFlag::shift), { "⌃", "⇧", "K" } },
    };
    for (const Case &test : cases) {
        // The caps stay on screen during these changes and must follow them at once. The widgets
        // are counted without a return to the event loop, so old caps that were merely marked for
        // later deletion would still be found and fail the count.
        ASSERT_TRUE(m_shortcuts.setShortcut(test.shortcut, GlobalShortcutName::togglePicker()));
        EXPECT_EQ(caps.keys(), test.keys);
        EXPECT_EQ(caps.findChildren<KeyCap *>().size(), test.keys.size());
    }
    // Cleared: no caps. Reset: the default's again.
    ASSERT_TRUE(m_shortcuts.setShortcut(std::nullopt, GlobalShortcutName::togglePicker()));
    EXPECT_TRUE(caps.keys().isEmpty());
    EXPECT_TRUE(caps.findChildren<KeyCap *>().isEmpty());
    // Resetting differs from clearing: a cleared shortcut shows nothing, while a reset one falls
    // back to the default of the name.
    m_shortcuts.reset({ GlobalShortcutName::togglePicker() });
    EXPECT_EQ(caps.keys(), (QStringList{ "⌃", "⌥", "❖", "P" }));
}

TEST_F(HotkeyCapsTest, AnUnrelatedChangeOfTheDefaultsLeavesTheCapsAsTheyAre)
{
    HotkeyCaps caps(m_shortcuts);
    caps.show();
    QSignalSpy changed(&caps, &HotkeyCaps::keysChanged);
    // Both writes go to the store that the shortcuts read from, but under keys that are not the
    // shortcut's.
    ASSERT_TRUE(m_defaults.setBool(QStringLiteral("showInspector"), false));
    m_settings.setPopoverHeight(500);
    EXPECT_EQ(changed.count(), 0);

    // Coming on screen again starts afresh.
    caps.hide();
    caps.show();
    // Hiding and showing report two changes: first an empty list, then the four keys again.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(0).at(0).toStringList().isEmpty());
    EXPECT_EQ(changed.at(1).at(0).toStringList().size(), 4);
}

TEST_F(HotkeyCapsTest, ShownAgainItKeepsTheCapsOfTheSameKeysAndRemakesOthers)
{
    HotkeyCaps caps(m_shortcuts);
    caps.show();
    // The pointers are kept to compare identity, not just labels. Although the list of keys passes
    // through empty when the view is hidden and shown, the widgets for unchanged keys have to
    // survive.
    const auto before = caps.findChildren<KeyCap *>();
    ASSERT_EQ(before.size(), 4);
    caps.hide();
    caps.show();
    EXPECT_EQ(caps.findChildren<KeyCap *>(), before) << "the same caps, none made again";

    // Changed while hidden, so the new shortcut can only be picked up by the time of the next
    // show. Reading the labels from the widgets proves that they were remade and not only the
    // list.
    caps.hide();
    ASSERT_TRUE(m_shortcuts.setShortcut(Shortcut(KeyCode::k, ModifierFlag::command),
                                        GlobalShortcutName::togglePicker()));
    caps.show();
    QStringList labels;
    for (const KeyCap *cap : caps.findChildren<KeyCap *>())
        labels << cap->label();
    EXPECT_EQ(labels, (QStringList{ "⌃", "K" }));
    EXPECT_EQ(caps.keys(), labels);
}

TEST(HotkeyCaps, CharactersAreWhatTheUserSees)
{
    // The letter e and the combining accent are two code units but one visible character. The
    // string has three units and has to give two entries, or the accent would land on a cap of its
    // own.
    EXPECT_EQ(HotkeyCaps::characters(QStringLiteral("⌃e\u0301")), (QStringList{ "⌃", "e\u0301" }));
    EXPECT_EQ(HotkeyCaps::characters(QString()), QStringList());
}

TEST(KeyCap, IsAtLeastAsWideAsItIsHighWithItsInsets)
{
    const KeyCap narrow(QStringLiteral("P"));
    // The letter is narrower than the minimum, so the minimum applies, with one inset on each
    // side.
    EXPECT_EQ(narrow.sizeHint().width(), KeyCap::kMinimumWidth + 2 * KeyCap::kHorizontalInset);
    EXPECT_GE(narrow.sizeHint().height(), KeyCap::kHeight);
    const KeyCap wide(QStringLiteral("Space Space"));
    EXPECT_GT(wide.sizeHint().width(), narrow.sizeHint().width());
}

TEST(KeyCap, TakesItsLabelAtTwelveDeviceIndependentPixels)
{
    const QString label = QStringLiteral("Space Space");
    const KeyCap cap(label);
    QFont font = cap.font();
    // Builds the expected width from the same parts: the text's advance in this size and weight,
    // rounded up so that the label is not cut, plus both insets. An advance of 70.2, say, counts
    // as 71. A size in pixels, unlike one in points, does not depend on the screen's resolution
    // setting.
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    EXPECT_EQ(cap.sizeHint().width(), int(std::ceil(QFontMetricsF(font).horizontalAdvance(label)))
                                              + 2 * KeyCap::kHorizontalInset);
}

class TitlebarMenuTest : public ShellFixture
{
protected:
    // Writes a separator as a dash, since its text would not show it, so that one list can check
    // titles, order and grouping.
    QStringList menuTitles(const TitlebarMenu &menu) const
    {
        QStringList titles;
        for (const QAction *action : menu.overflowMenu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }

    // Gives the first item with exactly this title, or null. The tests use the result without a
    // check, so a renamed item crashes them rather than failing an expectation.
    QAction *menuItem(const TitlebarMenu &menu, const QString &title) const
    {
        for (QAction *action : menu.overflowMenu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

TEST_F(TitlebarMenuTest, TheToggleSwitchesBetweenPopoverAndWindow)
{
    m_settings.setPopoverMode(true);
    TitlebarMenu menu(m_settings, m_shortcuts);
    menu.resize(300, TitlebarMenu::kControlSide);
    menu.show();
    // The symbol and the tool tip name the mode a click leads to, not the current one: in popover
    // mode the button offers the window.
    EXPECT_EQ(menu.popoverToggleSymbol(), QStringLiteral("macwindow"));
    EXPECT_EQ(menu.popoverToggle()->toolTip(), QStringLiteral("Show as Window"));

    QTest::mouseClick(menu.popoverToggle(), Qt::LeftButton);
    EXPECT_FALSE(m_settings.popoverMode());
    // Read from the store itself, to show that the click was saved and not only held by the
    // settings object.
    EXPECT_FALSE(m_defaults.boolForKey(QStringLiteral("popoverMode")));
    EXPECT_EQ(menu.popoverToggleSymbol(), QStringLiteral("menubar.arrow.up.rectangle"));
    EXPECT_EQ(menu.popoverToggle()->toolTip(), QStringLiteral("Show as Tray Popover"));

    // A second menu on the same settings shows the same.
    TitlebarMenu other(m_settings, m_shortcuts);
    // The click is on the second menu, yet the first has to change as well, so each must listen to
    // the settings rather than update only after its own clicks.
    QTest::mouseClick(other.popoverToggle(), Qt::LeftButton);
    EXPECT_TRUE(m_settings.popoverMode());
    EXPECT_EQ(menu.popoverToggleSymbol(), QStringLiteral("macwindow"));
    EXPECT_EQ(other.popoverToggleSymbol(), QStringLiteral("macwindow"));
}

TEST_F(TitlebarMenuTest, TheCapsGoWhileTheMiniBrowserIsShownAndTheControlsStayAtTheEnd)
{
    TitlebarMenu menu(m_settings, m_shortcuts);
    menu.resize(320, TitlebarMenu::kControlSide);
    menu.show();
    EXPECT_TRUE(menu.showsHotkeyCaps());
    EXPECT_EQ(menu.hotkeyCaps()->keys().size(), 4);
    const int trailing = menu.width() - TitlebarMenu::kTrailingInset;
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the 1. A button at x 290 with width 20 has right() 309 and ends at 310.
    EXPECT_EQ(menu.overflowButton()->geometry().right() + 1, trailing);

    // A width of 400 switches to the mini browser, and 800 further down switches back. The menu
    // itself keeps its width of 320 throughout.
    m_settings.updateLayoutMode(400);
    ASSERT_TRUE(m_settings.miniMode());
    EXPECT_FALSE(menu.showsHotkeyCaps());
    EXPECT_FALSE(menu.hotkeyCaps()->isVisible());
    // Hiding the caps only posts a request for a new layout. Delivering it now makes the geometry
    // current, so the next check sees the button after the caps have gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(menu.overflowButton()->geometry().right() + 1, trailing);
    EXPECT_TRUE(menu.popoverToggle()->isVisible());

    m_settings.updateLayoutMode(800);
    EXPECT_TRUE(menu.showsHotkeyCaps());
    EXPECT_EQ(menu.hotkeyCaps()->keys().size(), 4);
}

TEST_F(TitlebarMenuTest, TheOverflowMenuOffersPreferencesUpdatesAndQuit)
{
    TitlebarMenu menu(m_settings, m_shortcuts);
    // The menu was never shown, so its items have to exist from construction on.
    EXPECT_EQ(menuTitles(menu),
              (QStringList{ QStringLiteral("Preferences…"), QStringLiteral("Check for Updates…"),
                            QStringLiteral("-"), QStringLiteral("Quit Quaddle") }));
    EXPECT_EQ(menuItem(menu, QStringLiteral("Preferences…"))->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    EXPECT_EQ(menuItem(menu, QStringLiteral("Quit Quaddle"))->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    EXPECT_TRUE(menuItem(menu, QStringLiteral("Check for Updates…"))->shortcut().isEmpty());

    menuItem(menu, QStringLiteral("Preferences…"))->trigger();
    ASSERT_NE(PreferencesWindowController::shared().window(), nullptr);
    EXPECT_TRUE(PreferencesWindowController::shared().window()->isVisible());

    // The one updater answers, whichever menu asked.
    platform::AlertRecorder alerts;
    // The spy is in place before the item is triggered, so a check that ends early is counted too.
    // The result may come later, hence the wait of up to ten seconds.
    QSignalSpy checked(&Updater::shared().controller(),
                       &platform::UpdaterController::checkFinished);
    menuItem(menu, QStringLiteral("Check for Updates…"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked.count() == 1; }, 10000));
    EXPECT_EQ(alerts.alerts().size(), 1u);

    QSignalSpy terminating(&platform::Application::shared(), &platform::Application::willTerminate);
    menuItem(menu, QStringLiteral("Quit Quaddle"))->trigger();
    // The test goes on after Quit was chosen, so here the request shows as a signal and does not
    // end the process.
    EXPECT_EQ(terminating.count(), 1);
}

TEST(Updater, IsOneStartedComponent)
{
    EXPECT_EQ(&Updater::shared(), &Updater::shared());
    EXPECT_TRUE(Updater::shared().controller().isStarted());
    EXPECT_EQ(Updater::shared().controller().configuration().currentVersion,
              platform::UpdaterController::Configuration::built().currentVersion);

    // Each test case has its own.
    const QPointer<platform::UpdaterController> controller = &Updater::shared().controller();
    platform::SharedInstancesReset::resetAll();
    EXPECT_FALSE(controller);
    EXPECT_TRUE(Updater::shared().controller().isStarted());
}

} // namespace
