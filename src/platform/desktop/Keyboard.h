#pragma once

#include <Qt>

#include <optional>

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
    /// The modifier keys held right now.
    static quint64 currentModifierFlags();

    /// Translates Qt's modifiers into the flags above.
    static quint64 flagsFromQt(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers qtFromFlags(quint64 flags);
};

/// Test double: while it lives, currentModifierFlags() answers its flags.
class FakeKeyboard
{
public:
    explicit FakeKeyboard(quint64 flags = 0);
    ~FakeKeyboard();
    FakeKeyboard(const FakeKeyboard &) = delete;
    FakeKeyboard &operator=(const FakeKeyboard &) = delete;

    void setModifierFlags(quint64 flags) { m_flags = flags; }
    quint64 modifierFlags() const { return m_flags; }

private:
    quint64 m_flags{ 0 };
    FakeKeyboard *m_previous{ nullptr };
};

} // namespace platform
