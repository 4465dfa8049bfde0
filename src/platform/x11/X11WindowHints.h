#pragma once

#include "x11/X11Connection.h"

namespace platform {

/// The window manager hints of the EWMH that the application sets on its
/// own windows. A window not yet mapped carries them as properties, which
/// the window manager reads when it maps the window (and removes when the
/// window is withdrawn); a mapped window's hints are changed by asking the
/// window manager through the root window.
class X11WindowHints
{
public:
    /// The desktop number that means every desktop.
    static constexpr quint32 allDesktops = 0xFFFFFFFF;

    /// Keeps the window out of the taskbar and the pager, or lets it in.
    static void setSkipTaskbar(X11Connection &connection, quint32 window, bool skip, bool mapped);
    /// Shows the window on every desktop, or on the current one only.
    static void setOnAllDesktops(X11Connection &connection, quint32 window, bool all, bool mapped);
    /// The desktop shown now (_NET_CURRENT_DESKTOP), none without a window
    /// manager that keeps desktops.
    static std::optional<quint32> currentDesktop(X11Connection &connection);
};

} // namespace platform
