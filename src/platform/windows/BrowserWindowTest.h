#pragma once

class QWidget;

namespace platform {

/// Tells the browser's own windows (the floating panel and the popover's
/// window) from every other window of the application: preferences, alerts,
/// the preview panel. Key handlers act only on events of a window that
/// passes, and the preview panel attaches itself above such a window.
class BrowserWindowTest
{
public:
    /// True when the window is a PickerPanel, or when the name of its dynamic
    /// class contains "Popover" (case-sensitive). A null window fails.
    static bool passes(const QWidget *window);
};

} // namespace platform
