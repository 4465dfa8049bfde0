/*
 * Builds QKeyEvents and real Qt widgets and checks what KeyEvent makes of them. A table of keys
 * drives the translation to key codes and flag bits, and two shorter tests cover the typed text,
 * auto-repeat and the keys that are mere modifiers. The last two tests show windows and ask
 * whether the focused widget is one that edits text.
 */
#include "events/KeyEvent.h"
#include "desktop/Keyboard.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using platform::KeyEvent;
namespace KeyCode = platform::KeyCode;
namespace Flag = platform::ModifierFlag;

namespace {

// One key press and the result expected for it: the first fields feed the QKeyEvent constructor,
// code and flags are compared with the translated event.
struct KeyRow
{
    const char *name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint32 nativeModifiers;
    // Zero is a real code, the one expected for A, so a missing code is told by KeyCode::unknown
    // and not by zero.
    quint16 code;
    quint64 flags;
};

constexpr quint32 nativeLock = 0x2;
// Arrow keys are expected to carry both bits even away from the keypad, so Up with and without
// Qt::KeypadModifier gives the same flags.
constexpr quint64 arrowFlags = Flag::numericPad | Flag::function;

// The codes and bits the key tables of the browser are written against.
const KeyRow keyRows[]{
    { "Return", Qt::Key_Return, {}, 0, 36, 0 },
    { "keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, 76, Flag::numericPad },
    { "Space", Qt::Key_Space, {}, 0, 49, 0 },
    { "Escape", Qt::Key_Escape, {}, 0, 53, 0 },
    { "Tab", Qt::Key_Tab, {}, 0, 48, 0 },
    { "Backspace", Qt::Key_Backspace, {}, 0, 51, 0 },
    { "Left", Qt::Key_Left, {}, 0, 123, arrowFlags },
    { "Right", Qt::Key_Right, {}, 0, 124, arrowFlags },
    { "Down", Qt::Key_Down, {}, 0, 125, arrowFlags },
    { "Up", Qt::Key_Up, {}, 0, 126, arrowFlags },
    { "keypad Up without Num Lock", Qt::Key_Up, Qt::KeypadModifier, 0, 126, arrowFlags },
    { "Home", Qt::Key_Home, {}, 0, 115, Flag::function },
    { "Page Down", Qt::Key_PageDown, {}, 0, 121, Flag::function },
    { "Delete", Qt::Key_Delete, {}, 0, 117, Flag::function },
    { "F1", Qt::Key_F1, {}, 0, 122, Flag::function },
    { "F12", Qt::Key_F12, {}, 0, 111, Flag::function },
    { "A", Qt::Key_A, {}, 0, 0, 0 },
    { "F", Qt::Key_F, {}, 0, 3, 0 },
    { "G", Qt::Key_G, {}, 0, 5, 0 },
    { "N", Qt::Key_N, {}, 0, 45, 0 },
    { "P", Qt::Key_P, {}, 0, 35, 0 },
    { "Q", Qt::Key_Q, {}, 0, 12, 0 },
    { "R", Qt::Key_R, {}, 0, 15, 0 },
    { "Z", Qt::Key_Z, {}, 0, 6, 0 },
    { "1", Qt::Key_1, {}, 0, 18, 0 },
    { "2", Qt::Key_2, {}, 0, 19, 0 },
    { "3", Qt::Key_3, {}, 0, 20, 0 },
    { "0", Qt::Key_0, {}, 0, 29, 0 },
    { "Shift-1 types !", Qt::Key_Exclam, Qt::ShiftModifier, 0, 18, Flag::shift },
    { "[", Qt::Key_BracketLeft, {}, 0, 33, 0 },
    { "]", Qt::Key_BracketRight, {}, 0, 30, 0 },
    { "Shift-[ types {", Qt::Key_BraceLeft, Qt::ShiftModifier, 0, 33, Flag::shift },
    { ",", Qt::Key_Comma, {}, 0, 43, 0 },
    { "keypad 0", Qt::Key_0, Qt::KeypadModifier, 0, 82, Flag::numericPad },
    { "keypad 9", Qt::Key_9, Qt::KeypadModifier, 0, 92, Flag::numericPad },
    { "keypad +", Qt::Key_Plus, Qt::KeypadModifier, 0, 69, Flag::numericPad },
    { "Ctrl is Command", Qt::Key_R, Qt::ControlModifier, 0, 15, Flag::command },
    { "Alt is Option", Qt::Key_Down, Qt::AltModifier, 0, 125, Flag::option | arrowFlags },
    { "Super is Control", Qt::Key_Down, Qt::MetaModifier, 0, 125, Flag::control | arrowFlags },
    { "Shift", Qt::Key_Down, Qt::ShiftModifier, 0, 125, Flag::shift | arrowFlags },
    { "Caps Lock", Qt::Key_R, Qt::ControlModifier, nativeLock, 15, Flag::command | Flag::capsLock },
    { "every modifier", Qt::Key_G,
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 0, 5,
      Flag::shift | Flag::command | Flag::option | Flag::control },
    { "a key without a code", Qt::Key_MediaPlay, {}, 0, KeyCode::unknown, 0 },
};

TEST(KeyEvent, TranslatesQtKeysThroughOneTable)
{
    QWidget window;
    for (const KeyRow &row : keyRows) {
        SCOPED_TRACE(row.name);
        // The scan code and virtual key are zero, so the Qt key and the modifiers have to decide
        // the result. Ctrl with R and the lock bit, for example, must give code 15 with command
        // and capsLock set.
        const QKeyEvent qt(QEvent::KeyPress, row.qtKey, row.modifiers, 0, 0, row.nativeModifiers);
        const KeyEvent event = KeyEvent::fromQt(qt, &window);
        EXPECT_EQ(event.keyCode(), row.code);
        EXPECT_EQ(event.modifierFlags(), row.flags);
        EXPECT_EQ(event.window(), &window);
    }
}

TEST(KeyEvent, CarriesTheTypedTextAndRepeat)
{
    const QKeyEvent qt(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), true);
    const KeyEvent event = KeyEvent::fromQt(qt, nullptr);
    EXPECT_EQ(event.characters(), QStringLiteral("A"));
    EXPECT_TRUE(event.isRepeat());
    EXPECT_EQ(event.window(), nullptr);
    EXPECT_FALSE(event.isEditingText()) << "no window, no text view";
}

TEST(KeyEvent, ModifierKeysAloneAreNotKeys)
{
    for (int key : { Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_CapsLock })
        EXPECT_TRUE(KeyEvent::isModifierKey(key)) << key;
    for (int key : { Qt::Key_R, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape })
        EXPECT_FALSE(KeyEvent::isModifierKey(key)) << key;
}

struct FocusRow
{
    const char *name;
    // Makes a new widget on demand, so that the window of its own turn can take ownership of it.
    std::function<QWidget *()> make;
    bool editing;
};

TEST(KeyEvent, TellsWhetherATextViewIsBeingEditedInTheWindow)
{
    // Read-only does not decide the matter alike for both kinds: a read-only line edit still
    // counts as a text view, a read-only spin box does not.
    const FocusRow rows[]{
        { "line edit", [] { return new QLineEdit; }, true },
        { "read-only line edit",
          [] {
              auto *edit = new QLineEdit;
              edit->setReadOnly(true);
              return edit;
          },
          true },
        { "text edit", [] { return new QTextEdit; }, true },
        { "plain-text edit", [] { return new QPlainTextEdit; }, true },
        { "spin box", [] { return new QSpinBox; }, true },
        { "read-only spin box",
          [] {
              auto *box = new QSpinBox;
              box->setReadOnly(true);
              return box;
          },
          false },
        { "button", [] { return new QPushButton(QStringLiteral("OK")); }, false },
        { "check box", [] { return new QCheckBox; }, false },
    };
    for (const FocusRow &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *focused = row.make();
        // Adding to the layout makes the window the parent, which deletes the widget when the
        // window goes out of scope at the end of the turn.
        layout->addWidget(focused);
        // A line edit elsewhere in the window does not count.
        layout->addWidget(new QLineEdit);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Focus is given explicitly, after the window is exposed, since the window can hold two
        // widgets that could take it.
        focused->setFocus();
        EXPECT_EQ(KeyEvent::isEditingText(&window), row.editing);
        // The event's own answer must match the static one for its window; the key and the zero
        // flags have no part in it.
        EXPECT_EQ(KeyEvent(KeyCode::downArrow, 0, &window).isEditingText(), row.editing);
    }
}

TEST(KeyEvent, AWindowWithoutFocusIsNotEditing)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // There is no child widget to hold the focus, and a null window is accepted as a question with
    // the same answer.
    EXPECT_FALSE(KeyEvent::isEditingText(&window));
    EXPECT_FALSE(KeyEvent::isEditingText(nullptr));
}

} // namespace
