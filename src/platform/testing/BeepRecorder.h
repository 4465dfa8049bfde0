#pragma once

#include "core/ScopedOverride.h"
#include "desktop/Beep.h"

namespace platform {

/// Test double: while it lives, beeps are counted instead of sounded.
class BeepRecorder final : public BeepOverride
{
public:
    int count() const { return m_count; }
    void beep() override { ++m_count; }

private:
    int m_count{ 0 };
    ScopedOverride<BeepOverride> m_override{ this };
};

} // namespace platform
