#pragma once

#include <Qt>

namespace platform {

/// Modifier flags with the bit values the rest of the code is written
/// against. Command is the Ctrl key here, Option is Alt, Control is Super.
namespace ModifierFlag {
constexpr quint64 capsLock = 0x10000;
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;
/// A key of the numeric keypad; the arrow keys carry it too.
constexpr quint64 numericPad = 0x200000;
/// A function key: F1 and up, the arrows, Home, End, Page Up, Page Down, Forward Delete.
constexpr quint64 function = 0x800000;
/// The bits that say which modifier keys are held, without device-dependent state.
constexpr quint64 deviceIndependentMask = 0xFFFF0000;
} // namespace ModifierFlag

class Keyboard
{
public:
    /// What stands in for the keyboard while one is installed with
    /// ScopedOverride<Keyboard::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual quint64 modifierFlags() const = 0;
    };

    /// The modifier keys held right now.
    static quint64 currentModifierFlags();

    /// Translates Qt's modifiers into the flags above.
    static quint64 flagsFromQt(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers qtFromFlags(quint64 flags);
};

} // namespace platform
