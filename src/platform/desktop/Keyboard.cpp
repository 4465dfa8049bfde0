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

quint64 Keyboard::flagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::command;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::option;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::control;
    return flags;
}

Qt::KeyboardModifiers Keyboard::qtFromFlags(quint64 flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & ModifierFlag::shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & ModifierFlag::command)
        modifiers |= Qt::ControlModifier;
    if (flags & ModifierFlag::option)
        modifiers |= Qt::AltModifier;
    if (flags & ModifierFlag::control)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

} // namespace platform
