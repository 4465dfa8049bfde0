#pragma once

#include "events/KeyCode.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QKeyEvent;

namespace platform {

/// One key press as the key tables read it: the virtual key code of the
/// key (KeyCode), the modifier bits (ModifierFlag: Ctrl is Command, Alt is
/// Option, Super is Control), and the window it was typed into.
class KeyEvent
{
public:
    KeyEvent() = default;
    KeyEvent(quint16 keyCode, quint64 modifierFlags, QWidget *window = nullptr,
             QString characters = {}, bool isRepeat = false);

    /// Translates a Qt key press received by the window, once, through the
    /// one table of keys.
    static KeyEvent fromQt(const QKeyEvent &event, QWidget *window);

    /// The virtual key code of a Qt key; keypad keys (those Qt reports with
    /// the keypad modifier) have codes of their own where the keypad has its
    /// own key. KeyCode::unknown for a key the table does not hold.
    static quint16 keyCode(int qtKey, bool keypad);
    /// The modifier bits of a Qt key press: the held modifiers, the keypad
    /// flag, Caps Lock from the window system's native state, and the
    /// function-key and keypad flags that the arrows and function keys carry.
    static quint64 modifierFlags(const QKeyEvent &event);
    /// Whether a Qt key is a modifier key itself (Shift, Ctrl, Alt, Super,
    /// Caps Lock): pressing one changes the flags and types no key.
    static bool isModifierKey(int qtKey);

    quint16 keyCode() const { return m_keyCode; }
    quint64 modifierFlags() const { return m_modifierFlags; }
    /// The window the key was typed into; none for a key without one.
    QWidget *window() const { return m_window; }
    /// The text the key types, as the layout produces it.
    const QString &characters() const { return m_characters; }
    bool isRepeat() const { return m_isRepeat; }

    /// Whether a text view is being edited in the event's window. False
    /// without a window.
    bool isEditingText() const { return isEditingText(m_window); }
    /// Whether the window's focus widget is a text view being edited: a
    /// line edit, a text edit, a plain-text edit, or a spin box that is not
    /// read-only.
    static bool isEditingText(const QWidget *window);

private:
    quint16 m_keyCode{ KeyCode::unknown };
    quint64 m_modifierFlags{ 0 };
    QPointer<QWidget> m_window;
    QString m_characters;
    bool m_isRepeat{ false };
};

} // namespace platform
