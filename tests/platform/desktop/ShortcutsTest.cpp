/*
 * Checks shortcuts as values, and the object that stores them by name and holds their global keys
 * while an action is registered. A choice goes into the user defaults, is announced, and leads to
 * the old keys being given back and the new ones being grabbed; a fake records these calls in
 * order. Storing and grabbing can fail separately, so a refused or unwritten choice still counts
 * as the current one. Pausing, clearing and the end of an action's context each release the keys.
 */
#include "desktop/Shortcuts.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "desktop/GlobalHotKeys.h"
#include "settings/UserDefaults.h"
#include "testing/FakeGlobalHotKeys.h"
#include "testing/LogRecorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using platform::FakeGlobalHotKeys;
namespace ModifierFlag = platform::ModifierFlag;
using platform::Shortcut;
using platform::Shortcuts;
namespace KeyCode = platform::KeyCode;
using Call = FakeGlobalHotKeys::Call;

namespace {

const Shortcut controlOptionCommandP{ KeyCode::p, ModifierFlag::control | ModifierFlag::option
                                                          | ModifierFlag::command };
const Shortcut commandShiftK{ KeyCode::k, ModifierFlag::command | ModifierFlag::shift };
const Shortcuts::Name toggle{ QStringLiteral("toggle"), controlOptionCommandP };
// A name without a default: until a choice is made it has no shortcut at all.
const Shortcuts::Name noDefault{ QStringLiteral("other"), std::nullopt };

struct DisplayCase
{
    Shortcut shortcut;
    const char16_t *text;
};

// The signs follow a fixed order, not the order in which the flags are combined: command ⌃ comes
// first and control ❖ last, so control with shift reads ⇧❖.
TEST(Shortcut, DisplayTextNamesTheModifiersAndTheKey)
{
    const DisplayCase cases[]{
        { controlOptionCommandP, u"⌃⌥❖P" },
        { commandShiftK, u"⌃⇧K" },
        { Shortcut(KeyCode::f5, 0), u"F5" },
        { Shortcut(KeyCode::space, ModifierFlag::option), u"⌥Space" },
        { Shortcut(KeyCode::returnKey, ModifierFlag::command), u"⌃↩" },
        { Shortcut(KeyCode::leftArrow, ModifierFlag::control | ModifierFlag::shift), u"⇧❖←" },
        { Shortcut(KeyCode::comma, ModifierFlag::command), u"⌃," },
        // Lock and keypad flags are not part of a shortcut.
        { Shortcut(KeyCode::p,
                   ModifierFlag::command | ModifierFlag::capsLock | ModifierFlag::numericPad),
          u"⌃P" },
    };
    for (const DisplayCase &test : cases)
        EXPECT_EQ(test.shortcut.displayText(), QString::fromUtf16(test.text));
}

// Shift alone does not count as a holding modifier, because a global grab would then take away an
// ordinary capital letter. An unknown key is refused whatever its modifiers.
TEST(Shortcut, OnlyKeysWithAHoldingModifierOrFunctionKeysServeGlobally)
{
    EXPECT_TRUE(controlOptionCommandP.isUsableGlobally());
    EXPECT_TRUE(Shortcut(KeyCode::f1, 0).isUsableGlobally());
    EXPECT_TRUE(Shortcut(KeyCode::a, ModifierFlag::option).isUsableGlobally());
    EXPECT_FALSE(Shortcut(KeyCode::a, 0).isUsableGlobally());
    EXPECT_FALSE(Shortcut(KeyCode::a, ModifierFlag::shift).isUsableGlobally());
    EXPECT_FALSE(Shortcut(KeyCode::unknown, ModifierFlag::command).isUsableGlobally());
}

TEST(Shortcut, StoredFormReadsBackAndRefusesAnythingElse)
{
    EXPECT_EQ(Shortcut::fromStored(controlOptionCommandP.toStored()), controlOptionCommandP);
    // Near misses of the stored form: other types, a map without its modifiers, and key codes
    // beyond either end of the range. They must give nullopt and not a shortcut with a wrong key.
    const QVariant notShortcuts[]{
        QVariant(false),
        QVariant(QStringLiteral("⌃P")),
        QVariant(QVariantMap{ { QStringLiteral("keyCode"), 35 } }),
        QVariant(QVariantMap{ { QStringLiteral("keyCode"), 9999 },
                              { QStringLiteral("modifiers"), 0 } }),
        QVariant(QVariantMap{ { QStringLiteral("keyCode"), -1 },
                              { QStringLiteral("modifiers"), 0 } }),
    };
    for (const QVariant &value : notShortcuts)
        EXPECT_EQ(Shortcut::fromStored(value), std::nullopt) << value.toString().toStdString();
}

class ShortcutsTest : public testing::Test
{
protected:
    platform::UserDefaults m_defaults;
    // Declared before the Shortcuts object and so destroyed after it, which keeps the fake in
    // place while that object gives its keys back.
    FakeGlobalHotKeys m_hotKeys;
    Shortcuts m_shortcuts{ m_defaults };
};

TEST_F(ShortcutsTest, ANameHasItsDefaultUntilTheUserChoosesAndKeepsAClearedChoice)
{
    EXPECT_EQ(m_shortcuts.shortcut(toggle), controlOptionCommandP);
    EXPECT_EQ(m_shortcuts.shortcut(noDefault), std::nullopt);
    // Reading a default must not store it; the presence of the key is what tells a user's choice
    // from none.
    EXPECT_FALSE(m_defaults.contains(Shortcuts::userDefaultsKey(QStringLiteral("toggle"))));

    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    EXPECT_EQ(m_shortcuts.shortcut(toggle), commandShiftK);
    EXPECT_TRUE(m_defaults.contains(QStringLiteral("globalShortcut_toggle")));

    // Cleared by the user, the name has no shortcut, not its default.
    ASSERT_TRUE(m_shortcuts.setShortcut(std::nullopt, toggle));
    // The cleared choice has to leave a trace in the defaults, or it would look like no choice and
    // the default would return.
    EXPECT_EQ(m_shortcuts.shortcut(toggle), std::nullopt);

    m_shortcuts.reset({ toggle });
    EXPECT_EQ(m_shortcuts.shortcut(toggle), controlOptionCommandP);
    // Reset removes the stored key altogether, which is how the default comes back.
    EXPECT_FALSE(m_defaults.contains(QStringLiteral("globalShortcut_toggle")));
}

TEST_F(ShortcutsTest, AStoredValueThatIsNoShortcutReadsAsNone)
{
    ASSERT_TRUE(m_defaults.set(QStringLiteral("globalShortcut_toggle"), QStringLiteral("junk")));
    // The unreadable value still counts as a choice: the result is none, not the default.
    EXPECT_EQ(m_shortcuts.shortcut(toggle), std::nullopt);
}

TEST_F(ShortcutsTest, EveryChangeIsAnnounced)
{
    QSignalSpy changed(&m_shortcuts, &Shortcuts::shortcutChanged);
    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    ASSERT_TRUE(m_shortcuts.setShortcut(std::nullopt, toggle));
    m_shortcuts.reset({ toggle, noDefault });
    // Two changes and one announcement for each of the two names reset. The other name is
    // announced although it had no stored choice.
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.at(3).at(0).toString(), QStringLiteral("other"));
}

TEST_F(ShortcutsTest, ARegisteredActionFollowsTheShortcutGivingTheOldKeysBackFirst)
{
    int presses = 0;
    ASSERT_TRUE(m_shortcuts.onKeyDown(toggle, [&] { ++presses; }));
    EXPECT_TRUE(m_hotKeys.press(controlOptionCommandP));
    EXPECT_EQ(presses, 1);

    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    // The old keys must be released before the new ones are grabbed, so the order of these calls
    // matters as much as the final state.
    const std::vector<Call> expected{ { Call::Kind::grab, controlOptionCommandP },
                                      { Call::Kind::ungrab, controlOptionCommandP },
                                      { Call::Kind::grab, commandShiftK } };
    EXPECT_EQ(m_hotKeys.calls(), expected);
    // The fake returns false when nobody holds the keys, so the old combination no longer reaches
    // the action.
    EXPECT_FALSE(m_hotKeys.press(controlOptionCommandP));
    EXPECT_TRUE(m_hotKeys.press(commandShiftK));
    EXPECT_EQ(presses, 2);

    // Cleared, nothing is held; reset, the default is held again.
    ASSERT_TRUE(m_shortcuts.setShortcut(std::nullopt, toggle));
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
    m_shortcuts.reset({ toggle });
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ controlOptionCommandP });
    EXPECT_EQ(m_shortcuts.heldShortcut(QStringLiteral("toggle")), controlOptionCommandP);
}

TEST_F(ShortcutsTest, RefusedKeysAreReportedAndTheRegistrationWaitsForOthers)
{
    m_hotKeys.refuse(controlOptionCommandP, QStringLiteral("taken"));
    int presses = 0;
    const platform::Status registered = m_shortcuts.onKeyDown(toggle, [&] { ++presses; });
    // The failure concerns the grab alone. The action stays registered, and the next change to
    // free keys makes it work without another onKeyDown().
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error(), QStringLiteral("taken"));
    EXPECT_EQ(m_shortcuts.heldShortcut(QStringLiteral("toggle")), std::nullopt);

    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    EXPECT_TRUE(m_hotKeys.press(commandShiftK));
    EXPECT_EQ(presses, 1);

    // A choice the desktop refuses is stored all the same, and reported.
    const platform::Status refused = m_shortcuts.setShortcut(controlOptionCommandP, toggle);
    EXPECT_FALSE(refused);
    EXPECT_EQ(m_shortcuts.shortcut(toggle), controlOptionCommandP);
    // The previous keys were given back before the refused ones were tried, and they are not taken
    // again.
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
}

TEST_F(ShortcutsTest, ASecondRegistrationReplacesTheFirst)
{
    int first = 0;
    int second = 0;
    ASSERT_TRUE(m_shortcuts.onKeyDown(toggle, [&] { ++first; }));
    // There is one action per name: the first handler is dropped, and the keys stay held once, not
    // twice.
    ASSERT_TRUE(m_shortcuts.onKeyDown(toggle, [&] { ++second; }));
    m_hotKeys.press(controlOptionCommandP);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m_hotKeys.held().size(), 1);
}

TEST_F(ShortcutsTest, AnActionIsHeldOnlyWhileItsContextLives)
{
    int presses = 0;
    auto context = std::make_unique<QObject>();
    ASSERT_TRUE(m_shortcuts.onKeyDown(
            toggle, [&] { ++presses; }, context.get()));
    // Destroying the context ends the registration, which matters because the handler may refer to
    // things that go away with it.
    context.reset();
    m_hotKeys.press(controlOptionCommandP);
    EXPECT_EQ(presses, 0);
    // The keys go back with the context, and a later change takes none.
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
    EXPECT_EQ(m_shortcuts.heldShortcut(QStringLiteral("toggle")), std::nullopt);
    // The choice is still stored and reported as a success; with no action registered there is
    // just nothing to grab.
    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
}

TEST_F(ShortcutsTest, PausingGivesEveryKeyBackUntilTheLastResume)
{
    ASSERT_TRUE(m_shortcuts.onKeyDown(toggle, [] {}));
    m_shortcuts.pause();
    // Pauses are counted: after two of them the first resume leaves the keys free, and the second
    // one takes them.
    m_shortcuts.pause();
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
    // A change while paused is taken up on resuming.
    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
    m_shortcuts.resume();
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
    m_shortcuts.resume();
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ commandShiftK });
    // A resume without a pause to match changes nothing.
    m_shortcuts.resume();
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ commandShiftK });
}

TEST(ShortcutsStorage, AResetThatCannotBeWrittenHoldsForTheRunAndIsLogged)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked"));
    platform::UserDefaults stored(dir.path(QStringLiteral("locked/defaults.json")));
    // The folder can still be read and searched but takes no new files, so writing the defaults
    // fails while reading goes on.
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("locked"), 0500));
    FakeGlobalHotKeys hotKeys;
    Shortcuts shortcuts(stored);
    ASSERT_FALSE(shortcuts.setShortcut(commandShiftK, toggle)) << "the folder takes no writes";
    // The write failed, but the choice holds in memory, so the reset below has something to undo.
    ASSERT_EQ(shortcuts.shortcut(toggle), commandShiftK);

    // Starts after the failed change above, so the single line counted below belongs to the reset.
    platform::LogRecorder log;
    shortcuts.reset({ toggle });
    EXPECT_EQ(shortcuts.shortcut(toggle), controlOptionCommandP);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("toggle")));
    EXPECT_TRUE(log.lines().first().contains(dir.path(QStringLiteral("locked"))))
            << log.lines().first().toStdString();
}

TEST(SharedShortcuts, ARegistrationLeftByOneTestCaseIsGoneInTheNext)
{
    // Lives across the switch between the two cases, so it can show that the keys came back.
    FakeGlobalHotKeys hotKeys;
    ASSERT_TRUE(Shortcuts::shared().onKeyDown(toggle, [] {}));
    ASSERT_EQ(Shortcuts::shared().heldShortcut(QStringLiteral("toggle")), controlOptionCommandP);

    // Ends this case and starts the next, as the test main does.
    TestEnvironment::endTest();
    // The shared object is asked again only after the new case has begun, as a following test
    // would do.
    TestEnvironment::beginTest();

    EXPECT_EQ(Shortcuts::shared().heldShortcut(QStringLiteral("toggle")), std::nullopt);
    EXPECT_TRUE(hotKeys.held().isEmpty()) << "the keys went back with the registration";
}

TEST(GlobalHotKeys, WithoutAnXDisplayEveryGrabIsRefusedWithTheReason)
{
    // The tests run on Qt's offscreen platform, which has no X connection.
    const platform::Status grabbed
            = platform::GlobalHotKeys::system().grab(controlOptionCommandP, [] {});
    ASSERT_FALSE(grabbed);
    // The reason has to mention X11, so that a refusal for some other cause does not pass.
    EXPECT_TRUE(grabbed.error().contains(QStringLiteral("X11"))) << grabbed.error().toStdString();
}

} // namespace
