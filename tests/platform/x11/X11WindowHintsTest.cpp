/*
 * Tests the taskbar, pager and desktop hints of a window, which travel one of two ways depending
 * on the last argument. For an unmapped window they are written straight into its properties; for
 * a mapped one they are sent as messages for the window manager to carry out. The fixture's second
 * client plays the window manager and records those messages until sync() has delivered them.
 */
#include "x11/X11WindowHints.h"
#include "X11Fixture.h"

#include <vector>

using platform::X11WindowHints;

namespace {

class X11WindowHintsTest : public X11Fixture
{
protected:
    // A missing property and an empty one both read as an empty list here. Where the difference
    // matters, the tests call property32 themselves.
    QList<quint32> state(quint32 window)
    {
        return m_app->property32(window, "_NET_WM_STATE", XCB_ATOM_ATOM).value_or(QList<quint32>());
    }

    /// Makes the other client stand in for the window manager, which alone
    /// hears the messages sent to the root window for it.
    void becomeWindowManager()
    {
        // X lets only one client at a time select this mask on the root window, and that client is
        // the window manager.
        const quint32 values[]{ XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT };
        xcb_change_window_attributes(m_other->connection(), m_other->root(), XCB_CW_EVENT_MASK,
                                     values);
        m_other->addEventHandler([this](const xcb_generic_event_t &event) {
            // The top bit of the type marks events sent by another client, as these are, so it is
            // masked off before comparing.
            if ((event.response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                m_messages.push_back(reinterpret_cast<const xcb_client_message_event_t &>(event));
            return true;
        });
        // The two clients have separate connections, so the server must have handled the mask
        // before the application sends its first message.
        sync();
    }

    std::vector<xcb_client_message_event_t> m_messages;
};

TEST_F(X11WindowHintsTest, AnUnmappedWindowCarriesTheHintsKeepingTheStatesItHas)
{
    const quint32 window = createWindow(*m_app);
    // A state that the hints don't concern, there to show that setting and clearing them leaves
    // the rest of the list and its order alone.
    m_app->setProperty32(window, "_NET_WM_STATE", XCB_ATOM_ATOM,
                         { m_app->atom("_NET_WM_STATE_ABOVE") });

    X11WindowHints::setSkipTaskbar(*m_app, window, true, false);
    const QList<quint32> skipping{ m_app->atom("_NET_WM_STATE_ABOVE"),
                                   m_app->atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                   m_app->atom("_NET_WM_STATE_SKIP_PAGER") };
    EXPECT_EQ(state(window), skipping);
    // Setting it again adds nothing twice.
    X11WindowHints::setSkipTaskbar(*m_app, window, true, false);
    EXPECT_EQ(state(window), skipping);

    X11WindowHints::setSkipTaskbar(*m_app, window, false, false);
    EXPECT_EQ(state(window), QList<quint32>{ m_app->atom("_NET_WM_STATE_ABOVE") });

    X11WindowHints::setOnAllDesktops(*m_app, window, true, false);
    EXPECT_EQ(m_app->property32(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
              QList<quint32>{ X11WindowHints::allDesktops });
    X11WindowHints::setOnAllDesktops(*m_app, window, false, false);
    // Turning it off removes the property rather than storing some other desktop number.
    EXPECT_EQ(m_app->property32(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::nullopt);
}

TEST_F(X11WindowHintsTest, AMappedWindowsHintsAreAskedOfTheWindowManager)
{
    becomeWindowManager();
    // Leaving all desktops has to name one to go to; the last expected message asks for this
    // desktop 2.
    m_other->setProperty32(m_other->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, { 2 });
    const quint32 window = createWindow(*m_app);

    X11WindowHints::setSkipTaskbar(*m_app, window, true, true);
    X11WindowHints::setSkipTaskbar(*m_app, window, false, true);
    X11WindowHints::setOnAllDesktops(*m_app, window, true, true);
    X11WindowHints::setOnAllDesktops(*m_app, window, false, true);
    sync();

    const quint32 state = m_app->atom("_NET_WM_STATE");
    const quint32 desktop = m_app->atom("_NET_WM_DESKTOP");
    const quint32 skipTaskbar = m_app->atom("_NET_WM_STATE_SKIP_TASKBAR");
    const quint32 skipPager = m_app->atom("_NET_WM_STATE_SKIP_PAGER");
    struct Expected
    {
        quint32 type;
        // A message carries five 32-bit words; the fifth is not compared.
        std::array<quint32, 4> data;
    };
    // In a state message the first word is 1 to add and 0 to remove, then come the two states, and
    // the final 1 says that an application is asking. A desktop message has the desktop first and
    // that same 1 second.
    const Expected expected[]{
        { state, { 1, skipTaskbar, skipPager, 1 } },
        { state, { 0, skipTaskbar, skipPager, 1 } },
        { desktop, { X11WindowHints::allDesktops, 1, 0, 0 } },
        { desktop, { 2, 1, 0, 0 } },
    };
    // Stops the test on a different count, since the loop indexes expected by the message's
    // position.
    ASSERT_EQ(m_messages.size(), std::size(expected));
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        EXPECT_EQ(m_messages[i].window, window) << i;
        EXPECT_EQ(m_messages[i].type, expected[i].type) << i;
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_EQ(m_messages[i].data.data32[j], expected[i].data[j]) << i << ", " << j;
    }
    // The window itself is left to the window manager.
    EXPECT_EQ(m_app->property32(window, "_NET_WM_STATE", XCB_ATOM_ATOM), std::nullopt);
}

TEST_F(X11WindowHintsTest, TheCurrentDesktopIsTheRootWindowsWhenAWindowManagerKeepsOne)
{
    // Nothing has set the root property yet, and that is reported as no desktop rather than as
    // desktop 0.
    EXPECT_EQ(X11WindowHints::currentDesktop(*m_app), std::nullopt);
    m_other->setProperty32(m_other->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, { 3 });
    sync();
    EXPECT_EQ(X11WindowHints::currentDesktop(*m_app), 3u);
}

} // namespace
