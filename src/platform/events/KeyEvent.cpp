/*
 * Turns a Qt key press into a key code and modifier bits, and tells whether typing in a window
 * goes to a text editor. fromQt() reads the keypad modifier, looks the key up in hash tables built
 * from constant rows, then gathers flags from Qt's modifiers, the native state and the key itself.
 * modifierFlags() repeats the code lookup, since some flags depend on which key was pressed. The
 * tables are filled on first use and not changed afterwards. The focus query at the end is
 * independent of the translation.
 */
#include "events/KeyEvent.h"

#include "desktop/Keyboard.h"
#include "desktop/Shortcut.h"

#include <QAbstractSpinBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

namespace platform {

namespace {

// Several rows may share a code, but a qtKey should stand only once in a table, since a later row
// would replace the earlier one.
struct KeyRow
{
    int qtKey;
    quint16 code;
};

// Qt names the symbol a key typed, so the shifted symbols of a key lead to
// the same code as the key itself.
constexpr KeyRow mainKeys[]{
    { Qt::Key_A, KeyCode::a },
    { Qt::Key_B, KeyCode::b },
    { Qt::Key_C, KeyCode::c },
    { Qt::Key_D, KeyCode::d },
    { Qt::Key_E, KeyCode::e },
    { Qt::Key_F, KeyCode::f },
    { Qt::Key_G, KeyCode::g },
    { Qt::Key_H, KeyCode::h },
    { Qt::Key_I, KeyCode::i },
    { Qt::Key_J, KeyCode::j },
    { Qt::Key_K, KeyCode::k },
    { Qt::Key_L, KeyCode::l },
    { Qt::Key_M, KeyCode::m },
    { Qt::Key_N, KeyCode::n },
    { Qt::Key_O, KeyCode::o },
    { Qt::Key_P, KeyCode::p },
    { Qt::Key_Q, KeyCode::q },
    { Qt::Key_R, KeyCode::r },
    { Qt::Key_S, KeyCode::s },
    { Qt::Key_T, KeyCode::t },
    { Qt::Key_U, KeyCode::u },
    { Qt::Key_V, KeyCode::v },
    { Qt::Key_W, KeyCode::w },
    { Qt::Key_X, KeyCode::x },
    { Qt::Key_Y, KeyCode::y },
    { Qt::Key_Z, KeyCode::z },
    { Qt::Key_1, KeyCode::digit1 },
    { Qt::Key_Exclam, KeyCode::digit1 },
    { Qt::Key_2, KeyCode::digit2 },
    { Qt::Key_At, KeyCode::digit2 },
    { Qt::Key_3, KeyCode::digit3 },
    { Qt::Key_NumberSign, KeyCode::digit3 },
    { Qt::Key_4, KeyCode::digit4 },
    { Qt::Key_Dollar, KeyCode::digit4 },
    { Qt::Key_5, KeyCode::digit5 },
    { Qt::Key_Percent, KeyCode::digit5 },
    { Qt::Key_6, KeyCode::digit6 },
    { Qt::Key_AsciiCircum, KeyCode::digit6 },
    { Qt::Key_7, KeyCode::digit7 },
    { Qt::Key_Ampersand, KeyCode::digit7 },
    { Qt::Key_8, KeyCode::digit8 },
    { Qt::Key_Asterisk, KeyCode::digit8 },
    { Qt::Key_9, KeyCode::digit9 },
    { Qt::Key_ParenLeft, KeyCode::digit9 },
    { Qt::Key_0, KeyCode::digit0 },
    { Qt::Key_ParenRight, KeyCode::digit0 },
    { Qt::Key_Minus, KeyCode::minus },
    { Qt::Key_Underscore, KeyCode::minus },
    { Qt::Key_Equal, KeyCode::equal },
    { Qt::Key_Plus, KeyCode::equal },
    { Qt::Key_BracketLeft, KeyCode::leftBracket },
    { Qt::Key_BraceLeft, KeyCode::leftBracket },
    { Qt::Key_BracketRight, KeyCode::rightBracket },
    { Qt::Key_BraceRight, KeyCode::rightBracket },
    { Qt::Key_Backslash, KeyCode::backslash },
    { Qt::Key_Bar, KeyCode::backslash },
    { Qt::Key_Semicolon, KeyCode::semicolon },
    { Qt::Key_Colon, KeyCode::semicolon },
    { Qt::Key_Apostrophe, KeyCode::quote },
    { Qt::Key_QuoteDbl, KeyCode::quote },
    { Qt::Key_Comma, KeyCode::comma },
    { Qt::Key_Less, KeyCode::comma },
    { Qt::Key_Period, KeyCode::period },
    { Qt::Key_Greater, KeyCode::period },
    { Qt::Key_Slash, KeyCode::slash },
    { Qt::Key_Question, KeyCode::slash },
    { Qt::Key_QuoteLeft, KeyCode::grave },
    { Qt::Key_AsciiTilde, KeyCode::grave },
    { Qt::Key_Return, KeyCode::returnKey },
    { Qt::Key_Enter, KeyCode::keypadEnter },
    { Qt::Key_Tab, KeyCode::tab },
    { Qt::Key_Backtab, KeyCode::tab },
    { Qt::Key_Space, KeyCode::space },
    { Qt::Key_Backspace, KeyCode::deleteKey },
    { Qt::Key_Escape, KeyCode::escape },
    { Qt::Key_Delete, KeyCode::forwardDelete },
    { Qt::Key_Help, KeyCode::help },
    { Qt::Key_Home, KeyCode::home },
    { Qt::Key_End, KeyCode::end },
    { Qt::Key_PageUp, KeyCode::pageUp },
    { Qt::Key_PageDown, KeyCode::pageDown },
    { Qt::Key_Left, KeyCode::leftArrow },
    { Qt::Key_Right, KeyCode::rightArrow },
    { Qt::Key_Down, KeyCode::downArrow },
    { Qt::Key_Up, KeyCode::upArrow },
    { Qt::Key_F1, KeyCode::f1 },
    { Qt::Key_F2, KeyCode::f2 },
    { Qt::Key_F3, KeyCode::f3 },
    { Qt::Key_F4, KeyCode::f4 },
    { Qt::Key_F5, KeyCode::f5 },
    { Qt::Key_F6, KeyCode::f6 },
    { Qt::Key_F7, KeyCode::f7 },
    { Qt::Key_F8, KeyCode::f8 },
    { Qt::Key_F9, KeyCode::f9 },
    { Qt::Key_F10, KeyCode::f10 },
    { Qt::Key_F11, KeyCode::f11 },
    { Qt::Key_F12, KeyCode::f12 },
};

// Keys of the numeric keypad that have codes of their own. Every other key
// reported with the keypad modifier (the keypad's arrows and Home with Num
// Lock off) is the main key of the same name.
constexpr KeyRow keypadKeys[]{
    { Qt::Key_0, KeyCode::keypad0 },
    { Qt::Key_1, KeyCode::keypad1 },
    { Qt::Key_2, KeyCode::keypad2 },
    { Qt::Key_3, KeyCode::keypad3 },
    { Qt::Key_4, KeyCode::keypad4 },
    { Qt::Key_5, KeyCode::keypad5 },
    { Qt::Key_6, KeyCode::keypad6 },
    { Qt::Key_7, KeyCode::keypad7 },
    { Qt::Key_8, KeyCode::keypad8 },
    { Qt::Key_9, KeyCode::keypad9 },
    { Qt::Key_Period, KeyCode::keypadDecimal },
    { Qt::Key_Comma, KeyCode::keypadDecimal },
    { Qt::Key_Asterisk, KeyCode::keypadMultiply },
    { Qt::Key_Plus, KeyCode::keypadPlus },
    { Qt::Key_Minus, KeyCode::keypadMinus },
    { Qt::Key_Slash, KeyCode::keypadDivide },
    { Qt::Key_Equal, KeyCode::keypadEquals },
    { Qt::Key_Clear, KeyCode::keypadClear },
    { Qt::Key_Enter, KeyCode::keypadEnter },
};

// Taking the array by reference lets the compiler deduce its length, so rows can be added with no
// count to update.
template<std::size_t N>
QHash<int, quint16> tableOf(const KeyRow (&rows)[N])
{
    QHash<int, quint16> table;
    for (const KeyRow &row : rows)
        table.insert(row.qtKey, row.code);
    return table;
}

// Built on the first call and shared by later ones; the language guarantees a function-local
// static is initialised once, even with several threads calling.
const QHash<int, quint16> &mainTable()
{
    static const QHash<int, quint16> table = tableOf(mainKeys);
    return table;
}

// Kept apart from the main table because the same Qt key can stand in both: Qt::Key_1 is 18 there
// and 83 here.
const QHash<int, quint16> &keypadTable()
{
    static const QHash<int, quint16> table = tableOf(keypadKeys);
    return table;
}

// The Lock bit of the native modifier state, the same bit under X11 and
// in the xkb state that Wayland reports.
constexpr quint32 nativeLockMask = 0x2;

bool isArrow(quint16 code)
{
    return code >= KeyCode::leftArrow && code <= KeyCode::upArrow;
}

/// The keys that carry the function-key flag: F1 to F12 and the keys of
/// the navigation block.
bool carriesFunctionFlag(quint16 code)
{
    if (Shortcut::isFunctionKey(code))
        return true;
    switch (code) {
    case KeyCode::help:
    case KeyCode::home:
    case KeyCode::end:
    case KeyCode::pageUp:
    case KeyCode::pageDown:
    case KeyCode::forwardDelete:
        return true;
    default:
        return isArrow(code);
    }
}

} // namespace

// Stores the values as given, without checking them against the tables. The window is held through
// a QPointer, so window() answers null once the widget is destroyed.
KeyEvent::KeyEvent(quint16 keyCode, quint64 modifierFlags, QWidget *window, QString characters,
                   bool isRepeat)
    : m_keyCode(keyCode)
    , m_modifierFlags(modifierFlags)
    , m_window(window)
    , m_characters(std::move(characters))
    , m_isRepeat(isRepeat)
{}

// Takes what it needs out of the Qt event, so the result can outlive it. The keypad modifier
// matters because Qt reports the same key() for a digit on either block.
KeyEvent KeyEvent::fromQt(const QKeyEvent &event, QWidget *window)
{
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    return KeyEvent(keyCode(event.key(), keypad), modifierFlags(event), window, event.text(),
                    event.isAutoRepeat());
}

// Tries the keypad table first and then falls back to the main one. Qt::Key_5 gives 87 with keypad
// set and 23 without; Qt::Key_Left with keypad set has no keypad row and gives the main 123.
quint16 KeyEvent::keyCode(int qtKey, bool keypad)
{
    if (keypad) {
        const auto found = keypadTable().constFind(qtKey);
        if (found != keypadTable().constEnd())
            return *found;
    }
    // The default has to be spelled out: without it a missing key would give 0, which is the code
    // of the A key.
    return mainTable().value(qtKey, KeyCode::unknown);
}

// Starts from Keyboard::flagsFromQt() and only adds bits. A left arrow with nothing held gains
// function and numericPad from its code alone, while a keypad 5 gains numericPad through Qt's
// modifier.
quint64 KeyEvent::modifierFlags(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    quint64 flags = Keyboard::flagsFromQt(modifiers);
    if (modifiers.testFlag(Qt::KeypadModifier))
        flags |= ModifierFlag::numericPad;
    // Qt's modifiers have no Caps Lock bit, so the lock is read from the native mask. An event
    // made without native data reports 0 there and leaves the flag unset.
    if (event.nativeModifiers() & nativeLockMask)
        flags |= ModifierFlag::capsLock;
    const quint16 code = keyCode(event.key(), modifiers.testFlag(Qt::KeypadModifier));
    if (carriesFunctionFlag(code))
        flags |= ModifierFlag::function;
    if (isArrow(code))
        flags |= ModifierFlag::numericPad;
    return flags;
}

// Super and Hyper need two cases each because Qt has separate left and right keys for them; Shift,
// Control and Alt have one. AltGr and Num Lock count as well.
bool KeyEvent::isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Recognises editors by qobject_cast, so subclasses of the listed widgets count too.
bool KeyEvent::isEditingText(const QWidget *window)
{
    if (!window)
        return false;
    // This is the widget that has, or would get, the focus within this window, so the answer
    // doesn't depend on the window being active.
    const QWidget *focus = window->focusWidget();
    if (!focus)
        return false;
    // A spin box edits through a line edit of its own; the box decides.
    if (const auto *box = qobject_cast<const QAbstractSpinBox *>(focus->parentWidget()))
        focus = box;
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus))
        return true;
    // Reached with the box whether the focus was on its inner line edit or on the box itself. A
    // read-only box gives false, which the inner QLineEdit alone would not.
    const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(focus);
    return spinBox && !spinBox->isReadOnly();
}

} // namespace platform
