#include "events/OtherApplicationClicks.h"
#include "../x11/X11Fixture.h"

#include <QGuiApplication>
#include <QSet>

using platform::EventMonitors;
using platform::OtherApplicationClicks;

namespace {

class OtherApplicationClicksTest : public X11Fixture
{
protected:
    void TearDown() override { EventMonitors::setGlobalEventSource(nullptr); }

    void activate(quint32 window)
    {
        m_other->setProperty32(m_other->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, { window });
        sync();
    }
};

TEST_F(OtherApplicationClicksTest, AnotherApplicationsWindowBecomingActiveIsAGlobalClick)
{
    const quint32 own = createWindow(*m_app);
    const quint32 alert = createWindow(*m_app);
    const quint32 other = otherWindow();
    const quint32 another = otherWindow();
    OtherApplicationClicks clicks(m_app.get(), [&](quint32 window) {
        return QSet<quint32>{ own, alert }.contains(window);
    });
    EventMonitors::setGlobalEventSource(&clicks);
    int presses = 0;
    const auto token
            = EventMonitors::addGlobalLeftMouseDownMonitor([&](const platform::MouseEvent &event) {
                  EXPECT_EQ(event.window, nullptr);
                  ++presses;
              });
    EXPECT_TRUE(clicks.isMonitoring());
    sync();

    activate(own);
    EXPECT_EQ(presses, 0);
    activate(other);
    EXPECT_EQ(presses, 1);
    // The same window named again is no new click.
    activate(other);
    EXPECT_EQ(presses, 1);
    // The application's own windows, its alerts among them, do not count.
    activate(alert);
    EXPECT_EQ(presses, 1);
    // No active window (the window closed, the desktop's background) is no
    // click on another application.
    activate(0);
    EXPECT_EQ(presses, 1);
    activate(another);
    EXPECT_EQ(presses, 2);

    EventMonitors::removeMonitor(token);
    EXPECT_FALSE(clicks.isMonitoring());
    activate(other);
    EXPECT_EQ(presses, 2);
}

TEST(OtherApplicationClicks, WithoutXTheApplicationLosingTheFocusStandsForIt)
{
    OtherApplicationClicks clicks(nullptr);
    EventMonitors::setGlobalEventSource(&clicks);
    int presses = 0;
    const auto token = EventMonitors::addGlobalLeftMouseDownMonitor(
            [&](const platform::MouseEvent &) { ++presses; });

    // The offscreen platform never gives the focus to another application;
    // the signal stands for the desktop saying so.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(presses, 1);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(presses, 1);

    EventMonitors::removeMonitor(token);
    EventMonitors::setGlobalEventSource(nullptr);
}

} // namespace
