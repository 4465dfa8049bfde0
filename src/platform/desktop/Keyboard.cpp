#include "desktop/Keyboard.h"

#include "core/ScopedOverride.h"

#include <QGuiApplication>

namespace platform {

quint64 Keyboard::currentModifierFlags()
{
    if (const auto *stand = OverrideSlot<Override>::current())
        return stand->modifierFlags();
    return flagsFromQt(QGuiApplication::queryKeyboardModifiers());
}

namespace {

/// Which Qt modifier each flag stands for: Command is the Ctrl key, Option
/// is Alt and Control is the Super key.
constexpr struct
{
    Qt::KeyboardModifier qt;
    quint64 flag;
} kModifiers[] = {
    { Qt::ShiftModifier, ModifierFlag::shift },
    { Qt::ControlModifier, ModifierFlag::command },
    { Qt::AltModifier, ModifierFlag::option },
    { Qt::MetaModifier, ModifierFlag::control },
};

} // namespace

quint64 Keyboard::flagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    for (const auto &modifier : kModifiers) {
        if (modifiers & modifier.qt)
            flags |= modifier.flag;
    }
    return flags;
}

Qt::KeyboardModifiers Keyboard::qtFromFlags(quint64 flags)
{
    Qt::KeyboardModifiers modifiers;
    for (const auto &modifier : kModifiers) {
        if (flags & modifier.flag)
            modifiers |= modifier.qt;
    }
    return modifiers;
}

} // namespace platform
