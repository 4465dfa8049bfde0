#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace platform {

/// One connection to an X server, with what the desktop integration needs
/// of it: the root window, atoms by name, window properties, messages to
/// the window manager, and the events that reach the connection.
///
/// The application's own is Qt's connection, whose events reach the
/// handlers through a native event filter on the main thread, before Qt
/// sees them. Tests open one of their own to a virtual display, whose
/// events are read on the main loop as they arrive.
class X11Connection
{
public:
    /// Answers true when it took the event, so that nobody after it (Qt
    /// included) sees it.
    using EventHandler = std::function<bool(const xcb_generic_event_t &event)>;

    /// Qt's connection while the application runs on an X display; none
    /// under any other platform (offscreen, Wayland).
    static X11Connection *application();

    /// A connection of its own to the named display (":3"); a failure when
    /// the display cannot be reached.
    static Result<std::unique_ptr<X11Connection>> open(const QByteArray &displayName);

    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    xcb_connection_t *connection() const { return m_connection; }
    /// The root window of the default screen.
    quint32 root() const { return m_root; }

    /// The atom of the name, interned once and kept.
    quint32 atom(const QByteArray &name);

    /// Handlers see every event in the order they were added. Main thread.
    quint64 addEventHandler(EventHandler handler);
    void removeEventHandler(quint64 id);
    /// Hands an event to the handlers; true when one took it.
    bool dispatch(const xcb_generic_event_t &event);
    /// Reads and dispatches the events waiting on a connection of its own;
    /// Qt reads its own connection, so this does nothing there.
    void processPendingEvents();

    /// Adds the event mask to the events the root window reports to this
    /// connection, keeping those it already asked for.
    void selectRootEvents(quint32 mask);

    /// A property of 32-bit values of the type (an atom such as CARDINAL,
    /// WINDOW or ATOM); none when the window has no such property.
    std::optional<QList<quint32>> property32(quint32 window, const QByteArray &name, quint32 type);
    void setProperty32(quint32 window, const QByteArray &name, quint32 type,
                       const QList<quint32> &values);
    /// Adds the atom to, or removes it from, an atom-list property.
    void changeAtomList(quint32 window, const QByteArray &property, const QByteArray &atom,
                        bool present);

    /// A client message about the window, sent to the root window where the
    /// window manager hears it (the EWMH way to change a mapped window).
    void sendRootMessage(quint32 window, const QByteArray &type,
                         const std::array<quint32, 5> &data);

    /// Whether the window manager says it supports the hint
    /// (_NET_SUPPORTED on the root window).
    bool windowManagerSupports(const QByteArray &hint);

    void flush();

private:
    X11Connection(xcb_connection_t *connection, int screen, bool owned);

    xcb_connection_t *m_connection{ nullptr };
    quint32 m_root{ 0 };
    bool m_owned{ false };
    QHash<QByteArray, quint32> m_atoms;
    std::map<quint64, std::shared_ptr<EventHandler>> m_handlers;
    quint64 m_nextHandler{ 1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
