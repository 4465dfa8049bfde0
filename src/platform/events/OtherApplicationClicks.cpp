/*
 * Reports a change of focus to another application as a left mouse press through EventMonitors.
 * setMonitoring() starts and stops the watching: with an X connection it follows the root window's
 * active-window property, and without one Qt's application state. Both paths end in deliver(). The
 * X connection must stay alive while monitoring is on, since stopping calls back into it.
 */
#include "events/OtherApplicationClicks.h"

#include "desktop/Keyboard.h"
#include "x11/X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

namespace platform {

OtherApplicationClicks::OtherApplicationClicks(X11Connection *x11, OwnWindowTest isOwnWindow)
    : m_x11(x11)
    , m_isOwnWindow(isOwnWindow ? std::move(isOwnWindow) : OwnWindowTest(&isApplicationWindow))
{}

// The X event handler captures this, so it must be removed before the object goes.
OtherApplicationClicks::~OtherApplicationClicks()
{
    setMonitoring(false);
}

void OtherApplicationClicks::setMonitoring(bool monitoring)
{
    if (monitoring == m_monitoring)
        return;
    m_monitoring = monitoring;
    if (!monitoring) {
        if (m_x11 && m_handler)
            m_x11->removeEventHandler(m_handler);
        m_handler = 0;
        QObject::disconnect(m_stateConnection);
        return;
    }
    if (m_x11) {
        // Events are selected before the first read, so a change in between still arrives as an
        // event. The value read is only a baseline and isn't reported.
        m_x11->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
        const auto active = m_x11->property32(m_x11->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        m_activeWindow = active && !active->isEmpty() ? active->front() : 0;
        const quint32 property = m_x11->atom("_NET_ACTIVE_WINDOW");
        m_handler = m_x11->addEventHandler([this, property](const xcb_generic_event_t &event) {
            // The top bit marks events sent by another client; masking it lets those match too.
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto &notify = reinterpret_cast<const xcb_property_notify_event_t &>(event);
            if (notify.window == m_x11->root() && notify.atom == property)
                activeWindowChanged();
            return false;
        });
        return;
    }
    m_stateConnection = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged,
                                         qGuiApp, [](Qt::ApplicationState state) {
                                             if (state == Qt::ApplicationInactive)
                                                 deliver();
                                         });
}

bool OtherApplicationClicks::isApplicationWindow(quint32 window)
{
    for (const QWindow *own : QGuiApplication::allWindows()) {
        // handle() is tested first because winId() would create a native window where there is
        // none yet.
        if (own->handle() && quint32(own->winId()) == window)
            return true;
    }
    return false;
}

void OtherApplicationClicks::activeWindowChanged()
{
    const auto active = m_x11->property32(m_x11->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    const quint32 window = active && !active->isEmpty() ? active->front() : 0;
    if (window == m_activeWindow)
        return;
    // Stored for own windows too: going from window 20 to an own window 10 and back reports 20
    // again, while a repeated 20 reports nothing.
    m_activeWindow = window;
    // No active window at all is a click on the desktop's background, not
    // on another application's window.
    if (window != 0 && !m_isOwnWindow(window))
        deliver();
}

void OtherApplicationClicks::deliver()
{
    EventMonitors::deliverGlobalLeftMouseDown(
            { nullptr, QPointF(QCursor::pos()), Keyboard::currentModifierFlags() });
}

} // namespace platform
