#pragma once

#include "events/KeyEvent.h"
#include "events/MouseEvent.h"

#include <QObject>

#include <functional>
#include <optional>

namespace platform {

/// Names one installed monitor, for removing it.
struct EventMonitorToken
{
    quint64 id{ 0 };
    bool operator==(const EventMonitorToken &) const = default;
};

/// Where presses in other applications' windows come from: only the desktop
/// session can report them, so the application shell installs a source.
/// Without one, global monitors are kept but never called.
class GlobalEventSource
{
public:
    virtual ~GlobalEventSource() = default;
    /// True when the first global monitor is installed (or the source is
    /// installed while monitors exist), false when the last one goes.
    virtual void setMonitoring(bool monitoring) = 0;
};

/// Application-local monitors of key-down and left-mouse-down events, and
/// global monitors of left-mouse-downs in other applications.
///
/// A local monitor sees every event the window system delivers to any
/// window of the application, before the window handles it, in the order
/// the monitors were installed, except those of an open menu, which tracks
/// its own keys and clicks. A monitor that answers no event swallows
/// it: neither later monitors nor the window see it. Any other answer
/// passes the event on unchanged. Events sent straight to a widget, not
/// through its window, are not monitored (tests type into a window with
/// QTest::keyClick(QWindow *, ...)). Presses of modifier keys alone are not
/// key-down events.
///
/// Main thread only. A monitor may install or remove monitors, itself
/// included, while it runs.
class EventMonitors
{
public:
    using KeyMonitor = std::function<std::optional<KeyEvent>(const KeyEvent &)>;
    using MouseMonitor = std::function<std::optional<MouseEvent>(const MouseEvent &)>;
    using GlobalMouseMonitor = std::function<void(const MouseEvent &)>;

    /// When a context is given, the monitor is skipped from the moment the
    /// context is destroyed, so it holds its owner weakly.
    static EventMonitorToken addLocalKeyDownMonitor(KeyMonitor monitor,
                                                    const QObject *context = nullptr);
    static EventMonitorToken addLocalLeftMouseDownMonitor(MouseMonitor monitor,
                                                          const QObject *context = nullptr);
    /// Presses in other applications' windows; they cannot be swallowed.
    static EventMonitorToken addGlobalLeftMouseDownMonitor(GlobalMouseMonitor monitor,
                                                           const QObject *context = nullptr);

    /// Removes the monitor; a token already removed is ignored.
    static void removeMonitor(EventMonitorToken token);

    /// Installs the source of global presses (nullptr removes it).
    static void setGlobalEventSource(GlobalEventSource *source);
    /// For the global event source: a press in another application.
    static void deliverGlobalLeftMouseDown(const MouseEvent &event);

    /// How many monitors are installed, of every kind (for tests).
    static int monitorCount();
};

} // namespace platform
