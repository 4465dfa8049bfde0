#pragma once

#include <Qt>

namespace platform {

/// Modifier flags with the bit values the rest of the code is written
/// against. Command is the Ctrl key here, Option is Alt, Control is Super.
namespace ModifierFlag {
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;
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
