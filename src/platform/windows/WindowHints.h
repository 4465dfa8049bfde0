#pragma once

class QWidget;

namespace platform {

/// Hints to the window manager about one of the application's top-level
/// windows. Each is kept with the window and applied again every time the
/// window is shown, since a window manager forgets them when a window is
/// hidden. Where the application does not run on X, they do nothing.
class WindowHints
{
public:
    /// Keeps the window out of the taskbar and the pager, or lets it in.
    static void setSkipTaskbar(QWidget *window, bool skip);
    /// Shows the window on every desktop, or on the current one only.
    static void setOnAllDesktops(QWidget *window, bool all);

    /// The hints as set (false when never set).
    static bool skipsTaskbar(const QWidget *window);
    static bool isOnAllDesktops(const QWidget *window);
};

} // namespace platform
