/*
 * Shows the preferences window on stores of its own and works it as a user would, with clicks on
 * the toolbar, the toggles and the shortcut recorder. Each click is followed from the widget to
 * the store it writes, and changes made in the stores are followed back to the widgets. The tab
 * shown is kept in a selection object outside the window, which is why it survives closing. Login
 * item, hot keys and workspace are fakes, and the folders are temporary. One test uses the shared
 * controller and stores instead, to see them go and come back together.
 */
#include "AppSettings.h"
#include "CLIInstallRow.h"
#include "FavoritesStore.h"
#include "GlobalShortcutName.h"
#include "PreferencesTab.h"
#include "PreferencesTabSelection.h"
#include "PreferencesView.h"
#include "PreferencesWindowController.h"
#include "PrefsToolbarDelegate.h"
#include "ShortcutRow.h"
#include "TestDir.h"
#include "desktop/DesktopNames.h"
#include "desktop/ShortcutRecorder.h"
#include "desktop/Shortcuts.h"
#include "settings/UserDefaults.h"
#include "testing/FakeGlobalHotKeys.h"
#include "testing/FakeLoginItemService.h"
#include "testing/FakeWorkspace.h"
#include "testing/SharedInstancesReset.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using platform::Shortcut;
namespace KeyCode = platform::KeyCode;
namespace ModifierFlag = platform::ModifierFlag;

namespace {

TEST(PreferencesTab, HasItsRawValuesInOrder)
{
    EXPECT_EQ(PreferencesTabs::allCases(),
              (QList<PreferencesTab>{ PreferencesTab::general, PreferencesTab::appearance,
                                      PreferencesTab::advanced }));
    // The round trip would catch a tab that is missing from one of the two conversions.
    for (PreferencesTab tab : PreferencesTabs::allCases())
        EXPECT_EQ(PreferencesTabs::fromRawValue(PreferencesTabs::rawValue(tab)), tab);
    EXPECT_EQ(PreferencesTabs::rawValue(PreferencesTab::appearance), QStringLiteral("appearance"));
    // Raw values are matched with their case, so a capital letter makes the name unknown rather
    // than falling back to a tab.
    EXPECT_EQ(PreferencesTabs::fromRawValue(QStringLiteral("General")), std::nullopt);
    EXPECT_EQ(PreferencesTabSelection().current(), PreferencesTab::general);
}

// The order of the members matters: the settings are built on the defaults and the login item, and
// the controller on the stores, so each stands below what it needs. The controller comes last and
// is thus destroyed first.
class PreferencesWindowTest : public testing::Test
{
protected:
    // The trailing slash makes the URL name the folder itself and not a file in its parent.
    PreferencesWindowTest()
        : m_favorites(QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')))
    {}

    // Waits until the window is exposed, as the clicks and visibility checks that follow need it
    // on the screen. A failure here leaves only this helper, not the test.
    void show()
    {
        m_controller.show();
        ASSERT_NE(m_controller.window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller.window()));
    }

    // The tests call show() before they use this.
    PreferencesView &view() const { return *m_controller.view(); }

    // Finds the action by its object name and clicks the button the toolbar made for it.
    // Triggering the action directly would pass even if that button could not be reached.
    void clickToolbarItem(const QString &identifier)
    {
        auto *toolbar = m_controller.window()->findChild<QToolBar *>();
        ASSERT_NE(toolbar, nullptr);
        for (QAction *action : toolbar->actions()) {
            if (action->objectName() == identifier) {
                QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no item " << identifier.toStdString();
    }

    static void click(QCheckBox *toggle)
    {
        // Clicks near the left edge, where the box is. The default is the widget's centre, and in
        // a toggle stretched wider than its text that point can lie outside the part that takes
        // clicks.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(6, toggle->height() / 2));
    }

    TestDir m_dir;
    platform::UserDefaults m_defaults;
    platform::FakeLoginItemService m_loginItem;
    platform::FakeGlobalHotKeys m_hotKeys;
    platform::FakeWorkspace m_workspace;
    AppSettings m_settings{ m_defaults, m_loginItem };
    FavoritesStore m_favorites;
    PreferencesTabSelection m_selection;
    platform::Shortcuts m_shortcuts{ m_defaults };
    // The link path lies in the temporary folder, so no test points at a command in the user's own
    // folders.
    PreferencesWindowController m_controller{ m_favorites, m_settings, m_selection, m_shortcuts,
                                              m_dir.path(QStringLiteral("bin/quaddle")) };
};

TEST_F(PreferencesWindowTest, IsMadeOnceAndThenOnlyBroughtToTheFront)
{
    show();
    QWidget *window = m_controller.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quaddle Preferences"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(view().size(), QSize(480, 360));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    show();
    // The same pointer as before: a second show() must not build another window.
    EXPECT_EQ(m_controller.window(), window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST_F(PreferencesWindowTest, ClosedAndOpenedAgainItShowsTheTabLastChosen)
{
    show();
    EXPECT_EQ(m_controller.toolbarDelegate()->allItemIdentifiers(),
              (QStringList{ "general", "appearance", "advanced" }));
    // Pages are numbered in the order of the tabs, so page 0 is general and page 2 is advanced.
    EXPECT_EQ(view().currentPage(), view().page(0));

    clickToolbarItem(QStringLiteral("advanced"));
    EXPECT_EQ(m_selection.current(), PreferencesTab::advanced);
    EXPECT_EQ(view().currentPage(), view().page(2));
    m_controller.window()->close();
    // Closing only hides the window. The controller still hands it out, and the next show() uses
    // it again.
    EXPECT_FALSE(m_controller.window()->isVisible());

    show();
    EXPECT_EQ(view().currentPage(), view().page(2));
    auto *toolbar = m_controller.window()->findChild<QToolBar *>();
    // The toolbar has to agree with the page: its third action is the advanced tab.
    EXPECT_TRUE(toolbar->actions().at(2)->isChecked());

    // An identifier that names no tab makes no item and changes nothing.
    EXPECT_EQ(m_controller.toolbarDelegate()->item(QStringLiteral("extras"), toolbar), nullptr);
    m_controller.toolbarDelegate()->toolbarItemSelected(QStringLiteral("extras"));
    EXPECT_EQ(m_selection.current(), PreferencesTab::advanced);
}

TEST_F(PreferencesWindowTest, EveryToggleWritesItsSettingAndFollowsIt)
{
    show();
    // Each toggle is checked against a function that reads its setting and one that writes it
    // without going through the toggle.
    struct Case
    {
        const char *name;
        QCheckBox *toggle;
        std::function<bool()> setting;
        std::function<void(bool)> setElsewhere;
    };
    const Case cases[]{
        { "start at login", view().startAtLoginToggle(), [&] { return m_settings.startAtLogin(); },
          [&](bool on) { m_settings.setStartAtLogin(on); } },
        { "tray icon", view().showIconToggle(), [&] { return m_settings.showMenuBarIcon(); },
          [&](bool on) { m_settings.setShowMenuBarIcon(on); } },
        { "close on outside click", view().closeOnOutsideClickToggle(),
          [&] { return m_settings.closePopoverOnOutsideClick(); },
          [&](bool on) { m_settings.setClosePopoverOnOutsideClick(on); } },
        { "at the cursor", view().atCursorToggle(),
          [&] { return m_settings.showWindowAtCursorOnHotkey(); },
          [&](bool on) { m_settings.setShowWindowAtCursorOnHotkey(on); } },
    };
    for (const Case &test : cases) {
        // Goes through the tabs until the toggle's page is in front, since a click on a page that
        // is not showing would not reach it.
        for (PreferencesTab tab : PreferencesTabs::allCases()) {
            m_selection.setCurrent(tab);
            if (test.toggle->isVisibleTo(m_controller.window()))
                break;
        }
        // The value found is the starting point, so the test does not depend on what each setting
        // is by default.
        const bool before = test.setting();
        EXPECT_EQ(test.toggle->isChecked(), before) << test.name;
        click(test.toggle);
        EXPECT_EQ(test.setting(), !before) << test.name;
        // Puts the old value back from outside the window. This undoes the click and at the same
        // time shows that the toggle follows its setting.
        test.setElsewhere(before);
        EXPECT_EQ(test.toggle->isChecked(), before) << test.name;
    }
    // One click and one write back turn start at login on exactly once, whichever value it began
    // with, so the service is asked to register once.
    EXPECT_EQ(m_loginItem.registerCount(), 1);
}

TEST_F(PreferencesWindowTest, HidingTheTrayIconSaysAtOnceHowToComeBack)
{
    show();
    EXPECT_FALSE(view().hiddenIconCaption()->isVisible());
    click(view().showIconToggle());
    EXPECT_FALSE(m_settings.showMenuBarIcon());
    // Checked straight after the click, with no event loop in between: the caption must not wait
    // for a later layout or timer.
    EXPECT_TRUE(view().hiddenIconCaption()->isVisible());
    EXPECT_EQ(view().hiddenIconCaption()->text(),
              QStringLiteral("Open Quaddle from %1 to reach Preferences again.")
                      .arg(platform::DesktopNames::fileManager()));
    click(view().showIconToggle());
    EXPECT_FALSE(view().hiddenIconCaption()->isVisible());
}

TEST_F(PreferencesWindowTest, TurningSyncOffRemovesTheAccessWarningAtOnce)
{
    // Chosen before the window is first shown, so it opens on the tab that holds the sync toggle.
    m_selection.setCurrent(PreferencesTab::advanced);
    show();
    EXPECT_FALSE(view().accessWarning()->isVisible());
    m_favorites.setSyncWithFinder(true);
    // Sync has to be on as well for the warning to mean anything, so both are set here, in the
    // order in which they would come about.
    m_favorites.setFinderAccessDenied(true);
    EXPECT_TRUE(view().syncToggle()->isChecked());
    EXPECT_TRUE(view().accessWarning()->isVisible());
    EXPECT_EQ(view().accessWarningButton()->text(),
              QStringLiteral("Show in %1").arg(platform::DesktopNames::fileManager()));

    click(view().syncToggle());
    EXPECT_FALSE(m_favorites.syncWithFinder());
    // Turning sync off clears the denial in the store too, and does not merely hide the warning.
    // Otherwise the old warning would be back with the next click on the toggle.
    EXPECT_FALSE(m_favorites.finderAccessDenied());
    EXPECT_FALSE(view().accessWarning()->isVisible());

    // Turned on again, the warning waits for the store to find the file
    // unreadable again.
    click(view().syncToggle());
    EXPECT_TRUE(m_favorites.syncWithFinder());
    EXPECT_FALSE(view().accessWarning()->isVisible());
    m_favorites.setFinderAccessDenied(true);
    EXPECT_TRUE(view().accessWarning()->isVisible());
}

TEST_F(PreferencesWindowTest, ResetToDefaultShowsOnlyWhileAnotherShortcutIsSet)
{
    show();
    ShortcutRow *row = view().shortcutRow();
    EXPECT_EQ(row->current(), GlobalShortcutName::togglePicker().defaultShortcut);
    EXPECT_TRUE(row->isAtDefault());
    EXPECT_FALSE(row->resetButton()->isVisible());
    EXPECT_EQ(row->recorder()->text(), QStringLiteral("⌃⌥❖P"));

    // The click starts the recording; the keys then go to the window's handle, so they take the
    // usual way through the window to the widget with the focus.
    QTest::mouseClick(row->recorder(), Qt::LeftButton);
    QTest::keyClick(m_controller.window()->windowHandle(), Qt::Key_K,
                    Qt::ControlModifier | Qt::ShiftModifier);
    // Qt's Control modifier is recorded as the command flag, so Control+Shift+K becomes command
    // and shift with K.
    EXPECT_EQ(row->current(), Shortcut(KeyCode::k, ModifierFlag::command | ModifierFlag::shift));
    EXPECT_TRUE(row->resetButton()->isVisible());

    QTest::mouseClick(row->resetButton(), Qt::LeftButton);
    // Asks the store and not only the row: the reset has to be written, not just displayed.
    EXPECT_EQ(m_shortcuts.shortcut(GlobalShortcutName::togglePicker()),
              GlobalShortcutName::togglePicker().defaultShortcut);
    EXPECT_TRUE(row->isAtDefault());
    EXPECT_FALSE(row->resetButton()->isVisible());
    EXPECT_EQ(row->recorder()->text(), QStringLiteral("⌃⌥❖P"));

    // No shortcut at all is not the default either.
    row->recorder()->clearAction()->trigger();
    EXPECT_EQ(row->current(), std::nullopt);
    EXPECT_TRUE(row->resetButton()->isVisible());
}

// Sizes given in points are device-independent pixels: a caption of 11
// points is 11 pixels high whatever the screen's dots per inch, not the third
// more a point size would make of it.
TEST_F(PreferencesWindowTest, SmallTextsAreSizedInDeviceIndependentPixels)
{
    // Set before the window is shown, so that the warning is among the texts to be measured.
    m_favorites.setSyncWithFinder(true);
    m_favorites.setFinderAccessDenied(true);
    show();
    QLabel *warningText = nullptr;
    // A label without text, such as one that only holds a picture, is passed over.
    for (auto *label : view().accessWarning()->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            warningText = label;
    }
    ASSERT_NE(warningText, nullptr);
    const struct
    {
        const char *what;
        QWidget *widget;
    } texts[] = {
        { "the hidden icon's caption", view().hiddenIconCaption() },
        { "the sync caption", view().syncCaption() },
        { "the access warning", warningText },
        { "the command line caption", view().commandLineRow()->caption() },
        { "the command line error", view().commandLineRow()->errorLabel() },
        { "Reset to Default", view().shortcutRow()->resetButton() },
    };
    // QFontInfo reports the font really used, in pixels. At 96 dots per inch a font of 11 points
    // would come out at 11 * 96 / 72, nearly 15 pixels.
    for (const auto &text : texts)
        EXPECT_EQ(QFontInfo(text.widget->font()).pixelSize(), 11) << text.what;
}

// Each tab's texts are whole within the fixed window: none cut off at an
// edge, none squeezed below the height or width its text needs, the access
// warning's included.
TEST_F(PreferencesWindowTest, EveryTabsTextFitsTheWindow)
{
    m_favorites.setSyncWithFinder(true);
    m_favorites.setFinderAccessDenied(true);
    show();
    for (const QString tab : { "general", "appearance", "advanced" }) {
        clickToolbarItem(tab);
        int texts = 0;
        for (QWidget *widget : view().currentPage()->findChildren<QWidget *>()) {
            // Hidden widgets, such as a caption whose condition does not hold, take no room and
            // need not fit.
            if (!widget->isVisibleTo(&view()))
                continue;
            const auto *label = qobject_cast<QLabel *>(widget);
            const auto *button = qobject_cast<QAbstractButton *>(widget);
            // Widgets that are neither label nor button get an empty text: they must still lie
            // within the window, but are not measured any further.
            const QString text = label ? label->text() : button ? button->text() : QString();
            const std::string where
                    = (tab + QStringLiteral(": ") + widget->metaObject()->className()
                       + QLatin1Char(' ') + text.left(40))
                              .toStdString();
            // The position is mapped to the whole view, because the widget's own coordinates are
            // those of its nearest parent.
            EXPECT_TRUE(view().rect().contains(
                    QRect(widget->mapTo(&view(), QPoint(0, 0)), widget->size())))
                    << where;
            if (text.isEmpty())
                continue;
            ++texts;
            // A wrapped text trades width for height, so it is measured at the width it was given.
            // The others need their full size hint both ways.
            if (label && label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << where;
            } else {
                EXPECT_LE(widget->sizeHint().width(), widget->width()) << where;
                EXPECT_LE(widget->sizeHint().height(), widget->height()) << where;
            }
        }
        // Keeps a tab from passing because nothing on it was found to measure.
        EXPECT_GT(texts, 0) << tab.toStdString();
    }
}

// The shared window shows the shared stores, which every test case makes
// anew: it goes with them and the next one shows the new ones.
TEST(SharedPreferencesWindow, GoesWithTheStoresItShows)
{
    PreferencesWindowController::shared().show();
    // The guarded pointer turns null when the window is destroyed, so it can be asked after the
    // reset, where a plain pointer would dangle.
    const QPointer<QWidget> window = PreferencesWindowController::shared().window();
    ASSERT_TRUE(window);
    // A tab other than the first, so that a selection surviving the reset would be noticed.
    PreferencesTabSelection::shared().setCurrent(PreferencesTab::advanced);

    platform::SharedInstancesReset::resetAll();
    EXPECT_FALSE(window);
    EXPECT_EQ(PreferencesTabSelection::shared().current(), PreferencesTab::general);
    // Fetched again, as the controller from before the reset is gone. The new one has no window
    // until show() is called.
    PreferencesWindowController &controller = PreferencesWindowController::shared();
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    EXPECT_EQ(controller.view()->currentPage(), controller.view()->page(0));
    QCheckBox *showIcon = controller.view()->showIconToggle();
    ASSERT_TRUE(showIcon->isChecked());
    QTest::mouseClick(showIcon, Qt::LeftButton, {}, QPoint(6, showIcon->height() / 2));
    // Read from the shared settings as they are now: the new window writes to the new store.
    EXPECT_FALSE(AppSettings::shared().showMenuBarIcon());
}

TEST_F(PreferencesWindowTest, TheCommandLineRowInstallsAtTheRowsLinkPath)
{
    m_selection.setCurrent(PreferencesTab::advanced);
    show();
    CLIInstallRow *row = view().commandLineRow();
    // The path handed to the controller arrives at the row unchanged, and the caption names it to
    // the user.
    EXPECT_EQ(row->linkPath(), m_dir.path(QStringLiteral("bin/quaddle")));
    EXPECT_TRUE(row->caption()->text().contains(row->linkPath()));
}

} // namespace
