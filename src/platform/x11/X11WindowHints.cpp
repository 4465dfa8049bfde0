/*
 * Sets two window manager hints, each in one of two ways picked by the caller's mapped flag: a
 * message through the root window, or an edit of the window's own property. The flag has to be
 * right, since nothing here asks the server whether the window is mapped.
 */
#include "x11/X11WindowHints.h"

namespace platform {

namespace {

// The source indication of the EWMH's client messages: a normal application.
constexpr quint32 fromApplication = 1;
constexpr quint32 removeState = 0;
constexpr quint32 addState = 1;

} // namespace

void X11WindowHints::setSkipTaskbar(X11Connection &connection, quint32 window, bool skip,
                                    bool mapped)
{
    if (mapped) {
        connection.sendRootMessage(
                window, "_NET_WM_STATE",
                { skip ? addState : removeState, connection.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                  connection.atom("_NET_WM_STATE_SKIP_PAGER"), fromApplication, 0 });
        return;
    }
    connection.changeAtomList(window, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", skip);
    connection.changeAtomList(window, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_PAGER", skip);
}

void X11WindowHints::setOnAllDesktops(X11Connection &connection, quint32 window, bool all,
                                      bool mapped)
{
    if (mapped) {
        // Leaving all desktops takes a concrete number in the message: the desktop shown now, or 0
        // when the root window doesn't tell.
        const quint32 desktop = all ? allDesktops : currentDesktop(connection).value_or(0);
        connection.sendRootMessage(window, "_NET_WM_DESKTOP",
                                   { desktop, fromApplication, 0, 0, 0 });
        return;
    }
    if (all) {
        connection.setProperty32(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, { allDesktops });
        return;
    }
    // Without the property the window manager puts the window on the
    // desktop shown when it is mapped.
    xcb_delete_property(connection.connection(), window, connection.atom("_NET_WM_DESKTOP"));
    // The raw xcb call just queues the deletion; the flush sends it.
    connection.flush();
}

std::optional<quint32> X11WindowHints::currentDesktop(X11Connection &connection)
{
    const auto value
            = connection.property32(connection.root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    // A property that is there but empty counts as none, so front() is not called on an empty
    // list.
    if (!value || value->isEmpty())
        return std::nullopt;
    return value->front();
}

} // namespace platform
