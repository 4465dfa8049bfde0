#pragma once

#include "events/EventMonitors.h"

#include <QMetaObject>

#include <functional>

namespace platform {

class X11Connection;

/// The source of the global left-mouse-down monitors: a click that makes
/// another application's window the active one. On X that is the window
/// manager naming a window of another client as the active window (the
/// root window's _NET_ACTIVE_WINDOW); the application's own windows, its
/// alerts among them, do not count. Where the application does not run on
/// X, the application losing the focus to another one stands for it.
/// The press is reported at the cursor, with the modifiers held then.
class OtherApplicationClicks : public GlobalEventSource
{
public:
    /// Whether an X window is one of the application's own.
    using OwnWindowTest = std::function<bool(quint32 window)>;

    /// Reads the X connection given, or, without one, the application's
    /// focus. The test defaults to the application's windows.
    explicit OtherApplicationClicks(X11Connection *x11, OwnWindowTest isOwnWindow = {});
    ~OtherApplicationClicks() override;

    void setMonitoring(bool monitoring) override;
    bool isMonitoring() const { return m_monitoring; }

    /// Whether the X window belongs to one of the application's windows.
    static bool isApplicationWindow(quint32 window);

private:
    void activeWindowChanged();
    static void deliver();

    X11Connection *m_x11{ nullptr };
    OwnWindowTest m_isOwnWindow;
    bool m_monitoring{ false };
    quint64 m_handler{ 0 };
    quint32 m_activeWindow{ 0 };
    QMetaObject::Connection m_stateConnection;
};

} // namespace platform
