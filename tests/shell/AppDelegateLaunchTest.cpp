/*
 * Launches the application's delegate against stored settings and checks what it shows, holds and
 * resets. Tests prepare the defaults or the settings, call launch(), and look at the tray, the
 * panel, the popover and the fake hot keys; dropping m_delegate ends one run so that the next can
 * start in the same test. Settings changed while the delegate runs are queued, and take effect
 * only when the clock runs what is pending.
 */
#include "ShellFixture.h"

#include "desktop/Application.h"
#include "desktop/Shortcuts.h"
#include "settings/UserDefaults.h"

using platform::Shortcut;
using platform::Shortcuts;
using platform::UserDefaults;

namespace {

// Differs from the default shortcut, so a reset of the stored one shows.
const Shortcut kUsersOwn(platform::KeyCode::k,
                         platform::ModifierFlag::command | platform::ModifierFlag::option);

class LaunchTest : public ShellFixture
{
protected:
    UserDefaults &defaults() { return UserDefaults::standard(); }
    QString shortcutKey() const
    {
        // Asked of Shortcuts, so the tests write and read the same entry as the code under test.
        return Shortcuts::userDefaultsKey(QStringLiteral("togglePicker"));
    }

    /// A profile of an earlier version: favorites state, a shortcut of the
    /// user's own, and the markers as given.
    void writeProfile(bool firstMarker, bool secondMarker)
    {
        // The value is of no interest; the tests look only at whether the key is there.
        for (const QString &key : AppDelegate::favoritesKeys) {
            ASSERT_TRUE(defaults().set(key, true));
        }
        ASSERT_TRUE(defaults().set(shortcutKey(), kUsersOwn.toStored()));
        // A marker that is not wanted is left out altogether rather than stored as false, as in a
        // profile that has never seen the reset.
        if (firstMarker) {
            ASSERT_TRUE(defaults().setBool(AppDelegate::factoryResetMarkerV1, true));
        }
        if (secondMarker) {
            ASSERT_TRUE(defaults().setBool(AppDelegate::factoryResetMarkerV3, true));
        }
    }

    // Keeps the order of favoritesKeys, so a result with nothing missing equals that list.
    QStringList presentFavoritesKeys()
    {
        QStringList present;
        for (const QString &key : AppDelegate::favoritesKeys) {
            if (defaults().contains(key))
                present << key;
        }
        return present;
    }

    std::optional<Shortcut> storedShortcut()
    {
        // Reads the stored entry itself, so the tests see what a reset left in the defaults.
        return Shortcut::fromStored(defaults().object(shortcutKey()));
    }
};

} // namespace

TEST_F(LaunchTest, TheResetsRunOnceEachAsTheirMarkersSay)
{
    const struct
    {
        const char *name;
        bool profile;
        bool firstMarker;
        // Stands for factoryResetMarkerV3, as firstMarker does for factoryResetMarkerV1.
        bool secondMarker;
        // With neither marker the favorites keys go and the shortcut returns to its default. With
        // the first marker alone the favorites stay and only the shortcut is reset. With both,
        // everything stays as the user had it.
        QStringList favoritesKeysAfter;
        std::optional<Shortcut> shortcutAfter;
    } cases[] = {
        { "an empty profile", false, false, false, {}, defaultShortcut() },
        { "an old profile without markers", true, false, false, {}, defaultShortcut() },
        { "a half-reset profile: only the shortcut", true, true, false, AppDelegate::favoritesKeys,
          defaultShortcut() },
        { "a profile of both resets: neither again", true, true, true, AppDelegate::favoritesKeys,
          kUsersOwn },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every launch leaves both markers behind, so without a fresh store the next row's resets
        // would be skipped.
        defaults().reopen(QString());
        if (c.profile)
            writeProfile(c.firstMarker, c.secondMarker);
        // The updater starts in the step after the resets, before anything
        // could make the favorites store: the keys are gone by then.
        QStringList keysWhenTheUpdaterStarts;
        // Holds the list by reference, so the list has to live through both launches of this row.
        // The second launch fills it again, after it has been checked.
        m_onUpdaterStart = [&] { keysWhenTheUpdaterStarts = presentFavoritesKeys(); };
        launch();
        EXPECT_EQ(keysWhenTheUpdaterStarts, c.favoritesKeysAfter);
        EXPECT_EQ(presentFavoritesKeys(), c.favoritesKeysAfter);
        // Both markers are set whatever the profile held, even for an empty one that had nothing
        // to reset.
        EXPECT_TRUE(defaults().boolForKey(AppDelegate::factoryResetMarkerV1));
        EXPECT_TRUE(defaults().boolForKey(AppDelegate::factoryResetMarkerV3));
        EXPECT_EQ(storedShortcut(), c.shortcutAfter);
        // Every row gives a shortcut, so there is always a value to read here.
        EXPECT_TRUE(m_hotKeys.isHeld(*c.shortcutAfter)) << "the shortcut toggles the browser";
        m_delegate.reset();

        // A second launch finds both markers and changes nothing.
        ASSERT_TRUE(defaults().set(shortcutKey(), kUsersOwn.toStored()));
        ASSERT_TRUE(defaults().setBool(AppDelegate::favoritesKeys.first(), true));
        launch();
        EXPECT_EQ(storedShortcut(), kUsersOwn);
        EXPECT_TRUE(defaults().contains(AppDelegate::favoritesKeys.first()));
        m_delegate.reset();
    }
}

TEST_F(LaunchTest, LaunchingShowsTheStatusItemAsSetAndTheBrowserInItsHost)
{
    const struct
    {
        const char *name;
        bool showMenuBarIcon;
        bool popoverMode;
    } cases[] = {
        { "the defaults: icon and panel", true, false },
        { "no icon: the panel still shows", false, false },
        { "popover mode", true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the launch, so the delegate meets these values at its start and not as later
        // changes.
        settings().setShowMenuBarIcon(c.showMenuBarIcon);
        settings().setPopoverMode(c.popoverMode);
        launch();
        EXPECT_EQ(m_updaterStarts, 1);
        // Back to zero, so that each row counts the updater starts of its own launch.
        m_updaterStarts = 0;
        EXPECT_EQ(tray().isVisible(), c.showMenuBarIcon);
        EXPECT_EQ(tray().toolTip(), "Quaddle");
        EXPECT_FALSE(tray().image().isNull());
        // The browser appears in exactly one of its two hosts, whether or not the icon is shown.
        EXPECT_EQ(panelShown(), !c.popoverMode);
        EXPECT_EQ(popoverShown(), c.popoverMode);
        EXPECT_TRUE(platform::Application::shared().isMainMenuInstalled());
        m_delegate.reset();
    }
}

TEST_F(LaunchTest, TheShortcutTogglesTheBrowserAndFollowsItsChanges)
{
    launch();
    ASSERT_TRUE(panelShown());
    // The launch leaves the panel open, so the first press closes it and the second opens it
    // again. The result tells whether the keys were held at all.
    EXPECT_TRUE(m_hotKeys.press(defaultShortcut()));
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(m_hotKeys.press(defaultShortcut()));
    EXPECT_TRUE(panelShown());

    // A new shortcut from the preferences: the old keys do nothing.
    ASSERT_TRUE(Shortcuts::shared().setShortcut(kUsersOwn, services().togglePicker));
    // False means that nobody holds the old keys any more, not merely that the panel stayed as it
    // was.
    EXPECT_FALSE(m_hotKeys.press(defaultShortcut()));
    EXPECT_TRUE(m_hotKeys.press(kUsersOwn));
    EXPECT_FALSE(panelShown());
}

TEST_F(LaunchTest, LaterSettingsChangesReachTheDelegateOnTheNextTurn)
{
    launch();
    ASSERT_TRUE(tray().isVisible());

    settings().setShowMenuBarIcon(false);
    // The change is only queued at this point; runPending() below delivers it.
    EXPECT_TRUE(tray().isVisible()) << "delivered on the main queue";
    m_clock.runPending();
    EXPECT_FALSE(tray().isVisible());

    // Popover mode shows the icon again and moves the browser under it.
    settings().setPopoverMode(true);
    m_clock.runPending();
    // The icon setting was last turned off above, so it is popover mode that brings the icon back.
    EXPECT_TRUE(tray().isVisible());
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(popoverShown());
    settings().setPopoverMode(false);
    m_clock.runPending();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(popoverShown());

    platform::Application &application = platform::Application::shared();
    settings().setShowInDock(true);
    m_clock.runPending();
    EXPECT_EQ(application.activationPolicy(), platform::Application::ActivationPolicy::regular);
    // The panel is open already, and changing the activation policy must not leave it hidden, in
    // either direction.
    EXPECT_TRUE(panelShown()) << "the visible windows are brought back to the front";
    settings().setShowInDock(false);
    m_clock.runPending();
    EXPECT_EQ(application.activationPolicy(), platform::Application::ActivationPolicy::accessory);
    EXPECT_TRUE(panelShown());
}

TEST_F(LaunchTest, ReopeningShowsTheBrowserInItsHostWhateverIsVisible)
{
    launch();
    EXPECT_TRUE(delegate().applicationShouldHandleReopen(true));
    EXPECT_TRUE(panelShown()) << "shown again in place";
    // Read while the panel is showing, to compare with its place after it has been hidden and
    // reopened.
    const QPoint where = delegate().panel()->pos();
    delegate().panel()->orderOut();
    EXPECT_TRUE(delegate().applicationShouldHandleReopen(false));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(delegate().panel()->pos(), where) << "where it was, not under the icon";
}
