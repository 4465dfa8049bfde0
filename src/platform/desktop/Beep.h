#pragma once

namespace platform {

/// Sounds the system beep.
void beep();

/// What takes the beeps in place of the speaker while one is installed with
/// ScopedOverride<BeepOverride>.
class BeepOverride
{
public:
    virtual ~BeepOverride() = default;
    virtual void beep() = 0;
};

} // namespace platform
