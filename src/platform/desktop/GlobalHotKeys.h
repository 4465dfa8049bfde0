#pragma once

#include "core/Result.h"
#include "desktop/Shortcut.h"

#include <functional>

namespace platform {

/// The desktop's service for keys that reach this application from every
/// other one. Actions run on the main thread, once per press (holding the
/// keys down does not repeat them).
class GlobalHotKeys
{
public:
    using Action = std::function<void()>;

    virtual ~GlobalHotKeys() = default;

    /// Makes the shortcut call the action, in place of an earlier action
    /// for the same shortcut. A failure when the desktop cannot give the
    /// shortcut (another application holds it, or there is no such
    /// service); nothing is then held.
    virtual Status grab(const Shortcut &shortcut, Action action) = 0;
    /// Gives the shortcut back; one not held is ignored.
    virtual void ungrab(const Shortcut &shortcut) = 0;

    /// The desktop's own: key grabs on the root window while the
    /// application runs on X; elsewhere a service whose every grab fails
    /// with the reason.
    static GlobalHotKeys &system();
    /// The test double installed with ScopedOverride<GlobalHotKeys>, else
    /// the system's.
    static GlobalHotKeys &current();
};

} // namespace platform
