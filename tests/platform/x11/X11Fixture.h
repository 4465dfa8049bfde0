#pragma once

#include "VirtualDisplay.h"
#include "x11/X11Connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

/// A virtual display with two clients on it: the application's connection
/// and another application's.
class X11Fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.isRunning()) << m_display.error().toStdString();
        auto app = platform::X11Connection::open(m_display.name());
        ASSERT_TRUE(app) << app.error().toStdString();
        m_app = std::move(*app);
        auto other = platform::X11Connection::open(m_display.name());
        ASSERT_TRUE(other) << other.error().toStdString();
        m_other = std::move(*other);
    }

    /// Waits until the server has handled everything sent so far, then
    /// hands both connections every event that came of it.
    /// Events the server sent before its reply are read with the reply, so
    /// nothing is left on the way.
    void sync()
    {
        for (platform::X11Connection *connection : { m_other.get(), m_app.get() }) {
            xcb_connection_t *c = connection->connection();
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
        m_app->processPendingEvents();
        m_other->processPendingEvents();
    }

    /// A window of the other application's, not mapped.
    quint32 otherWindow() { return createWindow(*m_other); }

    static quint32 createWindow(platform::X11Connection &connection)
    {
        xcb_connection_t *c = connection.connection();
        const quint32 window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(c);
        return window;
    }

    VirtualDisplay m_display;
    std::unique_ptr<platform::X11Connection> m_app;
    std::unique_ptr<platform::X11Connection> m_other;
};
