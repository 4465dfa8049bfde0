/*
 * Drives a shortcut recorder in a real window with simulated clicks and key presses, and checks
 * what it stores, shows and reports. The recorder works on a Shortcuts object, which keeps the
 * choice in the user defaults and takes global keys from a fake. The fixture registers an action
 * first, so a test starts with the default keys held; recording gives them back, and ending it
 * takes up whatever shortcut is then valid.
 */
#include "desktop/ShortcutRecorder.h"
#include "settings/UserDefaults.h"
#include "testing/BeepRecorder.h"
#include "testing/FakeGlobalHotKeys.h"

#include <QAction>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::FakeGlobalHotKeys;
using platform::Shortcut;
using platform::ShortcutRecorder;
using platform::Shortcuts;
namespace ModifierFlag = platform::ModifierFlag;
namespace KeyCode = platform::KeyCode;

namespace {

// Displayed as ⌃⌥❖P: the command flag is the Ctrl key, option is Alt and control is the Meta key.
// To type it, a test therefore sends Qt's Control, Alt and Meta modifiers.
const Shortcut controlOptionCommandP{ KeyCode::p, ModifierFlag::control | ModifierFlag::option
                                                          | ModifierFlag::command };
const Shortcut commandShiftK{ KeyCode::k, ModifierFlag::command | ModifierFlag::shift };
const Shortcuts::Name toggle{ QStringLiteral("toggle"), controlOptionCommandP };

class ShortcutRecorderTest : public testing::Test
{
protected:
    // The window must be shown and active before a test sends keys, since they go to the focused
    // widget of the active window. EXPECT is used because GoogleTest's ASSERT macros do not
    // compile in a constructor.
    ShortcutRecorderTest()
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_recorder = new ShortcutRecorder(m_shortcuts, toggle);
        m_other = new QLineEdit;
        layout->addWidget(m_recorder);
        layout->addWidget(m_other);
        // Without a registered action no global key would be held, and the checks on held keys
        // would have nothing to observe.
        EXPECT_TRUE(m_shortcuts.onKeyDown(toggle, [] {}));
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // A failed ASSERT returns from this helper alone; the calling test goes on.
    void startRecording()
    {
        QTest::mouseClick(m_recorder, Qt::LeftButton);
        ASSERT_TRUE(m_recorder->isRecording());
    }

    // Sends the key to the window and not to the recorder, so it passes through focus and shortcut
    // handling as a real key press does.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(m_window.windowHandle(), key, modifiers);
    }

    // Members are destroyed in reverse order: the window with its recorder goes first, then the
    // Shortcuts object the recorder refers to, and after it the fake keys and the defaults.
    platform::UserDefaults m_defaults;
    FakeGlobalHotKeys m_hotKeys;
    platform::BeepRecorder m_beeps;
    Shortcuts m_shortcuts{ m_defaults };
    QWidget m_window;
    // Owned by the window through its layout; these pointers just give the tests access.
    ShortcutRecorder *m_recorder{ nullptr };
    QLineEdit *m_other{ nullptr };
};

TEST_F(ShortcutRecorderTest, ShowsTheCurrentShortcutAndRecordsANewOne)
{
    EXPECT_EQ(m_recorder->text(), QStringLiteral("⌃⌥❖P"));
    EXPECT_TRUE(m_recorder->clearAction()->isVisible());
    QSignalSpy changed(m_recorder, &ShortcutRecorder::shortcutChanged);

    startRecording();
    // The global keys are given back while recording, so the current
    // shortcut can be typed into the recorder.
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
    EXPECT_TRUE(m_recorder->text().isEmpty());
    EXPECT_EQ(m_recorder->placeholderText(), QStringLiteral("Press Shortcut"));

    type(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts.shortcut(toggle), commandShiftK);
    EXPECT_EQ(m_recorder->text(), QStringLiteral("⌃⇧K"));
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ commandShiftK });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<std::optional<Shortcut>>(), commandShiftK);

    // The current shortcut itself can be recorded again.
    startRecording();
    // Possible because the keys are not held globally during recording; a held combination would
    // go to its action and not to the recorder.
    type(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(m_shortcuts.shortcut(toggle), controlOptionCommandP);
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ controlOptionCommandP });
}

TEST_F(ShortcutRecorderTest, KeysWithoutAHoldingModifierBeepAndRecordingGoesOn)
{
    startRecording();
    type(Qt::Key_A);
    type(Qt::Key_A, Qt::ShiftModifier);
    // One beep for the bare letter and one for the letter with Shift, which does not count as a
    // holding modifier.
    EXPECT_EQ(m_beeps.count(), 2);
    EXPECT_TRUE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts.shortcut(toggle), controlOptionCommandP);
    // A function key alone will do.
    type(Qt::Key_F6);
    EXPECT_EQ(m_shortcuts.shortcut(toggle), Shortcut(KeyCode::f6, 0));
}

TEST_F(ShortcutRecorderTest, EscapeStopsWithoutAChangeAndTheOldKeysAreHeldAgain)
{
    startRecording();
    type(Qt::Key_Escape);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_shortcuts.shortcut(toggle), controlOptionCommandP);
    EXPECT_EQ(m_recorder->text(), QStringLiteral("⌃⌥❖P"));
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ controlOptionCommandP });

    // Leaving the recorder for another field stops it the same way.
    startRecording();
    // The click moves the focus to the line edit, and losing the focus is what ends the recording.
    QTest::mouseClick(m_other, Qt::LeftButton);
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_EQ(m_hotKeys.held(), QList<Shortcut>{ controlOptionCommandP });
}

TEST_F(ShortcutRecorderTest, BackspaceAndTheClearButtonClearTheShortcut)
{
    const Qt::Key clearingKeys[]{ Qt::Key_Backspace, Qt::Key_Delete };
    for (Qt::Key key : clearingKeys) {
        // Brings the default back, so the second key also has a shortcut to clear.
        m_shortcuts.reset({ toggle });
        startRecording();
        type(key);
        EXPECT_EQ(m_shortcuts.shortcut(toggle), std::nullopt) << key;
        EXPECT_TRUE(m_recorder->text().isEmpty());
        EXPECT_FALSE(m_recorder->clearAction()->isVisible());
        EXPECT_TRUE(m_hotKeys.held().isEmpty());
    }

    m_shortcuts.reset({ toggle });
    EXPECT_EQ(m_recorder->text(), QStringLiteral("⌃⌥❖P"));
    // Works without recording first, unlike the two keys above.
    m_recorder->clearAction()->trigger();
    EXPECT_EQ(m_shortcuts.shortcut(toggle), std::nullopt);
    EXPECT_TRUE(m_recorder->text().isEmpty());
}

TEST_F(ShortcutRecorderTest, KeysTheDesktopRefusesAreStoredWithTheReasonShown)
{
    // Set before typing, because the grab is tried as soon as the keys are recorded.
    m_hotKeys.refuse(commandShiftK, QStringLiteral("⌃⇧K is in use by another application."));
    startRecording();
    type(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_shortcuts.shortcut(toggle), commandShiftK);
    EXPECT_EQ(m_beeps.count(), 1);
    EXPECT_EQ(m_recorder->toolTip(), QStringLiteral("⌃⇧K is in use by another application."));
    // The old keys were given back when recording began and are not taken again, so a refused
    // choice leaves nothing held although it is stored.
    EXPECT_TRUE(m_hotKeys.held().isEmpty());
}

TEST_F(ShortcutRecorderTest, WhileRecordingNoShortcutOfTheApplicationTakesTheKeys)
{
    int quits = 0;
    auto *quit = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q), &m_window);
    QObject::connect(quit, &QShortcut::activated, [&] { ++quits; });
    // Shows that the shortcut works outside recording; without this the unchanged count below
    // would prove nothing.
    type(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(quits, 1);

    startRecording();
    type(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(m_shortcuts.shortcut(toggle), Shortcut(KeyCode::q, ModifierFlag::command));
}

TEST_F(ShortcutRecorderTest, FollowsChangesMadeElsewhere)
{
    // Goes past the recorder straight to the shared object, so the text can follow only through
    // its change notification.
    ASSERT_TRUE(m_shortcuts.setShortcut(commandShiftK, toggle));
    EXPECT_EQ(m_recorder->text(), QStringLiteral("⌃⇧K"));
}

} // namespace
