#pragma once

#include "desktop/Keyboard.h"
#include "events/KeyCode.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

/// One key with the modifier keys held with it, as a global shortcut is
/// recorded and stored: the key's virtual code (KeyCode) and the modifier
/// flags (ModifierFlag: command is the Ctrl key, option Alt, control Super,
/// and shift). Lock and keypad flags are not part of a shortcut.
struct Shortcut
{
    /// The modifier flags a shortcut keeps.
    static constexpr quint64 modifierMask = ModifierFlag::shift | ModifierFlag::control
                                            | ModifierFlag::option | ModifierFlag::command;

    quint16 keyCode{ KeyCode::unknown };
    quint64 modifiers{ 0 };

    Shortcut() = default;
    Shortcut(quint16 key, quint64 flags)
        : keyCode(key)
        , modifiers(flags & modifierMask)
    {}

    bool operator==(const Shortcut &) const = default;

    /// Whether the key is one this desktop can name and grab.
    bool hasKnownKey() const { return !keyName(keyCode).isEmpty(); }
    /// Whether the shortcut may serve as a global one: it holds Ctrl, Alt
    /// or Super, or its key is a function key. A letter with Shift alone
    /// would take a character from every other application.
    bool isUsableGlobally() const;

    /// What the interface shows, one character per modifier and then the
    /// key's name: "⌃⌥❖P" for Ctrl+Alt+Super+P. The modifiers are Ctrl
    /// "⌃", Alt "⌥", Shift "⇧" and Super "❖", in the order this desktop
    /// writes them.
    QString displayText() const;

    /// The key's name: its character ("P", "5", "[") or a symbol or word
    /// for keys that type none ("↩", "⎋", "Space", "F5"); empty for a key
    /// this desktop does not name.
    static QString keyName(quint16 keyCode);
    /// Whether the key is F1 to F12.
    static bool isFunctionKey(quint16 keyCode);

    /// The stored form: a dictionary of the key code and the modifier flags.
    QVariant toStored() const;
    /// The shortcut of a stored value; none for anything else.
    static std::optional<Shortcut> fromStored(const QVariant &value);
};

} // namespace platform
