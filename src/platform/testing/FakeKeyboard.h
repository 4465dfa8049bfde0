#pragma once

#include "core/ScopedOverride.h"
#include "desktop/Keyboard.h"

namespace platform {

/// Test double: while it lives, Keyboard::currentModifierFlags() answers its
/// flags.
class FakeKeyboard final : public Keyboard::Override
{
public:
    explicit FakeKeyboard(quint64 flags = 0)
        : m_flags(flags)
    {}

    void setModifierFlags(quint64 flags) { m_flags = flags; }
    quint64 modifierFlags() const override { return m_flags; }

private:
    quint64 m_flags{ 0 };
    ScopedOverride<Keyboard::Override> m_override{ this };
};

} // namespace platform
