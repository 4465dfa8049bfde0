/*
 * Tests how the app's settings are read from a defaults store, written back to it and kept
 * consistent with each other. An AppSettings reads the store and the login item when it is
 * created, so tests put stored values and the login status in place first and create the settings
 * afterwards. Setters are then checked on three sides: the getter, the key in the store and the
 * change signal. Some settings drive others: the popover's width decides the layout mode, popover
 * mode depends on the menu bar icon, and hiding the search field clears the search text in the
 * shared BrowserState.
 */
#include "AppSettings.h"
#include "BrowserState.h"
#include "TestDir.h"
#include "desktop/Alert.h"
#include "settings/UserDefaults.h"
#include "testing/AlertRecorder.h"
#include "testing/FakeLoginItemService.h"
#include "testing/LogRecorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using platform::FakeLoginItemService;
using Status = platform::LoginItemService::Status;

namespace {

class AppSettingsTest : public testing::Test
{
protected:
    // Each call builds new settings over the same store and login item, so a second call in one
    // test sees what was stored before it.
    std::unique_ptr<AppSettings> make()
    {
        return std::make_unique<AppSettings>(defaults, loginItem);
    }

    // Declared in the fixture, which GoogleTest builds anew for each test, so keys don't leak from
    // one test to the next.
    platform::UserDefaults defaults; // in memory
    FakeLoginItemService loginItem;
};

TEST_F(AppSettingsTest, FirstLaunchGivesTheDefaultsAndWritesNothing)
{
    const auto settings = make();
    EXPECT_TRUE(settings->showMenuBarIcon());
    EXPECT_FALSE(settings->showInDock());
    EXPECT_FALSE(settings->showWindowAtCursorOnHotkey());
    EXPECT_FALSE(settings->startAtLogin());
    EXPECT_FALSE(settings->popoverMode());
    EXPECT_TRUE(settings->closePopoverOnOutsideClick());
    EXPECT_EQ(settings->popoverWidth(), 720);
    EXPECT_EQ(settings->popoverHeight(), 460);
    EXPECT_FALSE(settings->miniMode());
    EXPECT_FALSE(settings->searchHidden()) << "720 is not below 700";
    // Reading a default must not store it: a key that is present would look like a choice made by
    // the user.
    for (const char *key :
         { "showMenuBarIcon", "showInDock", "showWindowAtCursorOnHotkey", "startAtLogin",
           "popoverMode", "closePopoverOnOutsideClick", "popoverWidth", "popoverHeight" })
        EXPECT_FALSE(defaults.contains(QString::fromLatin1(key))) << key;
}

TEST_F(AppSettingsTest, StoredValuesAreReadByTheirRules)
{
    EXPECT_TRUE(defaults.set(QStringLiteral("showMenuBarIcon"), false));
    EXPECT_TRUE(defaults.set(QStringLiteral("closePopoverOnOutsideClick"), false));
    EXPECT_TRUE(defaults.set(QStringLiteral("showInDock"), true));
    EXPECT_TRUE(defaults.set(QStringLiteral("showWindowAtCursorOnHotkey"), true));
    EXPECT_TRUE(defaults.set(QStringLiteral("popoverMode"), true));
    // The height is a floating-point value, and the fraction must survive the reading.
    EXPECT_TRUE(defaults.set(QStringLiteral("popoverHeight"), 333.5));
    const auto settings = make();
    EXPECT_FALSE(settings->showMenuBarIcon()) << "a stored false turns a true default off";
    EXPECT_FALSE(settings->closePopoverOnOutsideClick());
    EXPECT_TRUE(settings->showInDock());
    EXPECT_TRUE(settings->showWindowAtCursorOnHotkey());
    EXPECT_TRUE(settings->popoverMode()) << "stored values are read as they are";
    EXPECT_EQ(settings->popoverHeight(), 333.5);
}

TEST_F(AppSettingsTest, TheStoredWidthDerivesTheLayoutAtCreation)
{
    // Below 700 the search field is hidden, and below 516 mini mode is on as well: 600 gives only
    // the first, 500 gives both, and 516 is not yet mini. Zero, negative and invalid stored values
    // fall back to the default width of 720, which shows the field.
    const struct
    {
        QVariant stored;
        double width;
        bool searchHidden;
        bool miniMode;
    } cases[] = {
        { 600.0, 600, true, false },       { 500.0, 500, true, true }, { 516.0, 516, true, false },
        { 700.0, 700, false, false },      { 0.0, 720, false, false }, { -40.0, 720, false, false },
        { QVariant(), 720, false, false },
    };
    // The cases share one store, so each pass overwrites both keys before new settings read them.
    for (const auto &c : cases) {
        EXPECT_TRUE(defaults.set(QStringLiteral("popoverWidth"), c.stored));
        EXPECT_TRUE(defaults.set(QStringLiteral("popoverHeight"), c.stored));
        const auto settings = make();
        EXPECT_EQ(settings->popoverWidth(), c.width) << c.stored.toString().toStdString();
        // No case stores 720 itself, so that width marks a fallback. The height then has its own
        // default, 460; otherwise it equals the stored number, as 500 does.
        EXPECT_EQ(settings->popoverHeight(), c.width == 720 ? 460 : c.width);
        EXPECT_EQ(settings->searchHidden(), c.searchHidden) << c.width;
        EXPECT_EQ(settings->miniMode(), c.miniMode) << c.width;
    }
}

TEST_F(AppSettingsTest, PopoverModeAndTheMenuBarIconStayConsistent)
{
    const auto settings = make();
    // The icon goes off first, so that turning popover mode on has to bring it back, both in the
    // settings and in the store.
    settings->setShowMenuBarIcon(false);
    settings->setPopoverMode(true);
    EXPECT_TRUE(settings->showMenuBarIcon()) << "the popover hangs from the icon";
    EXPECT_EQ(defaults.object(QStringLiteral("showMenuBarIcon")), QVariant(true));
    EXPECT_EQ(defaults.object(QStringLiteral("popoverMode")), QVariant(true));

    // Created after popover mode was turned on, so it counts just the change that hiding the icon
    // causes.
    QSignalSpy popoverSpy(settings.get(), &AppSettings::popoverModeChanged);
    settings->setShowMenuBarIcon(false);
    EXPECT_FALSE(settings->popoverMode());
    EXPECT_EQ(defaults.object(QStringLiteral("showMenuBarIcon")), QVariant(false));
    EXPECT_EQ(defaults.object(QStringLiteral("popoverMode")), QVariant(false));
    EXPECT_EQ(popoverSpy.count(), 1);

    settings->setShowMenuBarIcon(false);
    EXPECT_EQ(popoverSpy.count(), 1) << "popover mode already off: no rule fires";
}

// Setters don't compare with the old value: false is the default here, yet both calls emit the
// signal and the key gets stored.
TEST_F(AppSettingsTest, EverySetWritesThroughAndNotifies)
{
    const auto settings = make();
    QSignalSpy dockSpy(settings.get(), &AppSettings::showInDockChanged);
    settings->setShowInDock(false);
    settings->setShowInDock(false);
    EXPECT_EQ(dockSpy.count(), 2) << "setting the same value still notifies";
    EXPECT_EQ(defaults.object(QStringLiteral("showInDock")), QVariant(false))
            << "and still writes the key";

    settings->setShowWindowAtCursorOnHotkey(true);
    settings->setClosePopoverOnOutsideClick(false);
    settings->setPopoverHeight(512);
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("showWindowAtCursorOnHotkey")), true);
    // The key's presence is checked apart from its value, since a false read alone could not tell
    // a stored false from a missing key.
    EXPECT_EQ(defaults.contains(QStringLiteral("closePopoverOnOutsideClick")), true);
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("closePopoverOnOutsideClick")), false);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("popoverHeight")), 512);

    // Setting the width also updates the layout: 500 is below both limits, 700 and 516, so both
    // flags turn on without a separate call.
    settings->setPopoverWidth(500);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("popoverWidth")), 500);
    EXPECT_TRUE(settings->miniMode()) << "the width derives the layout mode";
    EXPECT_TRUE(settings->searchHidden());
}

TEST_F(AppSettingsTest, SettingsSurviveARestartThroughTheStandardDefaults)
{
    // This store is shared by the whole process and has a file behind it, unlike the fixture's
    // store in memory.
    auto &standard = platform::UserDefaults::standard();
    {
        AppSettings settings(standard, loginItem);
        settings.setPopoverMode(true);
        settings.setPopoverWidth(640);
        settings.setClosePopoverOnOutsideClick(false);
    }
    // Opens the file again after the first settings object is gone, so the values below have to
    // come through the file and not from that object.
    standard.reopen(standard.filePath());
    AppSettings settings(standard, loginItem);
    EXPECT_TRUE(settings.popoverMode());
    EXPECT_EQ(settings.popoverWidth(), 640);
    EXPECT_TRUE(settings.searchHidden());
    EXPECT_FALSE(settings.closePopoverOnOutsideClick());
}

TEST_F(AppSettingsTest, AFailedWriteIsLoggedOnceForARunOfTheSameFailure)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked"));
    platform::UserDefaults stored(dir.path(QStringLiteral("locked/defaults.json")));
    // 0500 leaves the owner read and search rights but no write right, so a defaults file can't be
    // created in the folder. The store is opened before the folder is locked.
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("locked"), 0500));
    AppSettings settings(stored, loginItem);
    // Collects lines from here on, after the settings were created.
    platform::LogRecorder log;
    // A drag of the popover's grip stores the size on every move.
    for (int width = 600; width < 650; ++width)
        settings.setPopoverWidth(width);
    // The loop makes 50 width writes, 600 to 649, and this adds one for another key. All 51 count
    // as the same failure, so a single line is expected.
    settings.setPopoverHeight(480);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().first().contains(dir.path(QStringLiteral("locked"))));
    EXPECT_EQ(settings.popoverWidth(), 649) << "the setting keeps its value for the run";
    EXPECT_EQ(stored.doubleForKey(QStringLiteral("popoverWidth")), 649);

    // A second settings object on a store that can be written. Its success ends the run of
    // failures for the first object too, so the memory of the last failure is not kept per
    // settings object.
    AppSettings inMemory(defaults, loginItem);
    inMemory.setShowInDock(true);
    EXPECT_EQ(log.lines().size(), 1) << "a write that succeeds logs nothing";
    settings.setShowInDock(false);
    EXPECT_EQ(log.lines().size(), 2) << "a new failure after a success is logged again";
}

TEST_F(AppSettingsTest, LayoutModeChangesOnlyWhenTheWidthCrossesALimit)
{
    // The shared browser state outlives this test, so the search text is emptied again at the end.
    auto &browser = BrowserState::shared();
    // The start width of 800 is above both limits, so the field begins visible and the first
    // change is a real crossing.
    EXPECT_TRUE(defaults.set(QStringLiteral("popoverWidth"), 800.0));
    const auto settings = make();
    QSignalSpy hiddenSpy(settings.get(), &AppSettings::searchHiddenChanged);
    QSignalSpy miniSpy(settings.get(), &AppSettings::miniModeChanged);
    browser.setSearchText(QStringLiteral("report"));

    settings->updateLayoutMode(650);
    EXPECT_TRUE(settings->searchHidden());
    EXPECT_EQ(browser.searchText(), QString()) << "hiding the field clears the search";

    browser.setSearchText(QStringLiteral("typed meanwhile"));
    settings->updateLayoutMode(600);
    EXPECT_EQ(browser.searchText(), QStringLiteral("typed meanwhile"))
            << "the field is already hidden: no second clearing";

    settings->updateLayoutMode(800);
    EXPECT_FALSE(settings->searchHidden());
    EXPECT_EQ(browser.searchText(), QStringLiteral("typed meanwhile"));
    // The two signals come from 650, which hid the field, and 800, which showed it; 600 changed
    // nothing. None of these widths is below 516, so mini mode sent no signal.
    EXPECT_EQ(hiddenSpy.count(), 2) << "written only when it changes";
    EXPECT_EQ(miniSpy.count(), 0);

    settings->updateLayoutMode(515.9);
    EXPECT_TRUE(settings->miniMode());
    settings->updateLayoutMode(516);
    EXPECT_FALSE(settings->miniMode()) << "exactly 516 is not mini";
    settings->updateLayoutMode(700);
    EXPECT_FALSE(settings->searchHidden()) << "exactly 700 shows the field";
    browser.setSearchText(QString());
}

// One row of the table: the login item's status, the stored key, and the value the settings must
// report for the two together.
struct StartAtLoginCase
{
    Status status;
    QVariant stored;
    bool startAtLogin;
};

class AppSettingsStartAtLoginTest : public AppSettingsTest,
                                    public testing::WithParamInterface<StartAtLoginCase>
{};

TEST_P(AppSettingsStartAtLoginTest, ComesFromTheLoginItemStatus)
{
    const auto &c = GetParam();
    loginItem.setStatus(c.status);
    EXPECT_TRUE(defaults.set(QStringLiteral("startAtLogin"), c.stored));
    EXPECT_EQ(make()->startAtLogin(), c.startAtLogin);
}

// The four named statuses decide alone, so their rows store the opposite value to prove that the
// key is ignored. Approval still pending counts as on. The value 7 matches none of them, and there
// the stored key decides, with false when it holds no usable value.
INSTANTIATE_TEST_SUITE_P(Statuses, AppSettingsStartAtLoginTest,
                         testing::Values(StartAtLoginCase{ Status::notRegistered, true, false },
                                         StartAtLoginCase{ Status::enabled, false, true },
                                         StartAtLoginCase{ Status::requiresApproval, false, true },
                                         StartAtLoginCase{ Status::notFound, true, false },
                                         StartAtLoginCase{ static_cast<Status>(7), true, true },
                                         StartAtLoginCase{ static_cast<Status>(7), false, false },
                                         StartAtLoginCase{ static_cast<Status>(7), QVariant(),
                                                           false }));

TEST_F(AppSettingsTest, StartAtLoginDrivesTheLoginItem)
{
    // Has to exist before the failing call further down, so that the alert is recorded.
    platform::AlertRecorder alerts;
    loginItem.setStatus(Status::enabled);
    const auto settings = make();
    settings->setStartAtLogin(true);
    EXPECT_EQ(loginItem.registerCount(), 0) << "already enabled: only the key is written";
    EXPECT_EQ(defaults.object(QStringLiteral("startAtLogin")), QVariant(true));

    // An item that waits for approval is still unregistered when the setting goes off, which
    // leaves it as notRegistered.
    loginItem.setStatus(Status::requiresApproval);
    settings->setStartAtLogin(false);
    EXPECT_EQ(loginItem.unregisterCount(), 1);
    EXPECT_EQ(loginItem.status(), Status::notRegistered);

    // From here registering fails. The attempt is still counted, which makes the register count 1
    // at the end, and exactly one alert appears.
    loginItem.setRegisterError(QStringLiteral("Operation not permitted"));
    settings->setStartAtLogin(true);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts().front().message, QStringLiteral("Couldn't enable Start at Login"));
    EXPECT_TRUE(settings->startAtLogin()) << "the user's choice stands after a failure";
    EXPECT_EQ(defaults.object(QStringLiteral("startAtLogin")), QVariant(true));
    EXPECT_EQ(loginItem.registerCount(), 1);
}

} // namespace
