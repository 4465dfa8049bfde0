/*
 * Checks how key and mouse presses pass through the monitors before a window gets them. The
 * fixture shows a window, sends input to its window handle, and compares what the monitors saw
 * with what the widgets received. A monitor returns the event to pass it on or an empty optional
 * to swallow it. Tokens are collected so that tear-down can remove the monitors and compare the
 * count with the one before the test. Global monitors are tested apart, with a fake source and
 * presses delivered by hand.
 */
#include "events/EventMonitors.h"
#include "desktop/Keyboard.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::EventMonitors;
using platform::EventMonitorToken;
using platform::KeyEvent;
using platform::MouseEvent;
namespace KeyCode = platform::KeyCode;

namespace {

/// Counts the presses that reach it, and ignores keys, so that Qt offers
/// every key to its parents as well.
class PressCounter : public QWidget
{
public:
    int keys{ 0 };
    int presses{ 0 };

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        event->ignore();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

/// A shown window with a line edit that has the focus, and a region below it
/// that counts what reaches it.
class EventMonitorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The layout makes both widgets children of m_window, which deletes them, so the raw
        // pointers below own nothing.
        auto *layout = new QVBoxLayout(&m_window);
        m_edit = new QLineEdit;
        m_counter = new PressCounter;
        m_counter->setMinimumSize(100, 100);
        layout->addWidget(m_edit);
        layout->addWidget(m_counter);
        m_window.show();
        // Input is sent through the window handle, so the window has to be really on screen before
        // a test types or clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_edit->setFocus();
    }

    void TearDown() override
    {
        // Some tests have already removed a token by now, so removeMonitor() must tolerate tokens
        // that are no longer in use.
        for (EventMonitorToken token : m_tokens)
            EventMonitors::removeMonitor(token);
        EXPECT_EQ(EventMonitors::monitorCount(), m_monitorsBefore);
    }

    // Turns a yes-or-no answer into a monitor's result: true swallows the key, false passes the
    // event on unchanged. The token is kept for TearDown(). With a context object, the monitor
    // ends when that object is destroyed.
    EventMonitorToken addKeyMonitor(std::function<bool(const KeyEvent &)> swallow,
                                    const QObject *context = nullptr)
    {
        const EventMonitorToken token = EventMonitors::addLocalKeyDownMonitor(
                [swallow](const KeyEvent &event) -> std::optional<KeyEvent> {
                    if (swallow(event))
                        return std::nullopt;
                    return event;
                },
                context);
        m_tokens.push_back(token);
        return token;
    }

    // Addresses the window instead of a widget, so the key takes Qt's normal route to whichever
    // widget has the focus.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(m_window.windowHandle(), key, modifiers);
    }

    void pressCounter(Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        // The events are addressed to the window, so the counter's centre has to be mapped to
        // window coordinates.
        const QPoint point = m_counter->mapTo(&m_window, m_counter->rect().center());
        QTest::mousePress(m_window.windowHandle(), button, modifiers, point);
        QTest::mouseRelease(m_window.windowHandle(), button, modifiers, point);
    }

    // Read while the fixture is constructed, before a test adds anything, so monitors that already
    // existed do not upset the check in TearDown().
    int m_monitorsBefore{ EventMonitors::monitorCount() };
    QWidget m_window;
    QLineEdit *m_edit{ nullptr };
    PressCounter *m_counter{ nullptr };
    std::vector<EventMonitorToken> m_tokens;
};

TEST_F(EventMonitorsTest, SeesEachKeyOnceWithItsWindowBeforeTheWindow)
{
    std::vector<KeyEvent> seen;
    QStringList textBefore;
    addKeyMonitor([&](const KeyEvent &event) {
        seen.push_back(event);
        // The text is copied while the monitor runs. An empty string here and "x" after the call
        // show that the monitor came before the line edit.
        textBefore << m_edit->text();
        return false;
    });
    type(Qt::Key_X, Qt::ShiftModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyCode(), KeyCode::x);
    EXPECT_EQ(seen[0].modifierFlags(), platform::ModifierFlag::shift);
    EXPECT_EQ(seen[0].window(), &m_window);
    EXPECT_TRUE(seen[0].isEditingText());
    EXPECT_EQ(textBefore, QStringList{ QString() }) << "the window had not handled the key yet";
    EXPECT_EQ(m_edit->text(), QStringLiteral("x")) << "passed on unchanged";

    // A key that the focused widget ignores travels up to its parents; the
    // monitor still sees it once.
    m_counter->setFocusPolicy(Qt::StrongFocus);
    m_counter->setFocus();
    seen.clear();
    type(Qt::Key_Down);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(m_counter->keys, 1);
    EXPECT_FALSE(seen.at(0).isEditingText());
}

TEST_F(EventMonitorsTest, ASwallowedKeyReachesNeitherLaterMonitorsNorTheWindow)
{
    QStringList order;
    addKeyMonitor([&](const KeyEvent &) {
        order << QStringLiteral("first");
        return false;
    });
    addKeyMonitor([&](const KeyEvent &event) {
        order << QStringLiteral("second");
        // Only A is swallowed. For A the chain stops after "second" and the edit stays empty,
        // while B runs through all three monitors and is typed.
        return event.keyCode() == KeyCode::a;
    });
    addKeyMonitor([&](const KeyEvent &) {
        order << QStringLiteral("third");
        return false;
    });
    type(Qt::Key_A);
    EXPECT_EQ(order, QStringList({ "first", "second" }));
    EXPECT_EQ(m_edit->text(), QString());
    order.clear();
    type(Qt::Key_B);
    EXPECT_EQ(order, QStringList({ "first", "second", "third" }));
    EXPECT_EQ(m_edit->text(), QStringLiteral("b"));
}

TEST_F(EventMonitorsTest, RemovedMonitorsAndThoseOfDestroyedOwnersAreNotCalled)
{
    int removedCalls = 0;
    int ownedCalls = 0;
    int laterCalls = 0;
    const EventMonitorToken removed = addKeyMonitor([&](const KeyEvent &) {
        ++removedCalls;
        return false;
    });
    auto owner = std::make_unique<QObject>();
    addKeyMonitor(
            [&](const KeyEvent &) {
                ++ownedCalls;
                return false;
            },
            owner.get());
    EventMonitors::removeMonitor(removed);
    // Removing the same token twice must do no harm.
    EventMonitors::removeMonitor(removed);
    // Destroying the owner is the only thing that ends the second monitor before the key is typed;
    // its token is not removed until TearDown().
    owner.reset();
    type(Qt::Key_A);
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(ownedCalls, 0);

    // A monitor that removes itself and installs another while it runs: the
    // new one sees the next key, not this one.
    EventMonitorToken self;
    // The token is captured by reference because it gets its value only after the monitor is
    // added. The lambda runs later, on a key press, when the value is there.
    self = addKeyMonitor([&](const KeyEvent &) {
        EventMonitors::removeMonitor(self);
        addKeyMonitor([&](const KeyEvent &) {
            ++laterCalls;
            return false;
        });
        return false;
    });
    // The first A runs the outer monitor, which replaces itself, so laterCalls stays 0. The second
    // A reaches the new monitor alone and makes it 1.
    type(Qt::Key_A);
    EXPECT_EQ(laterCalls, 0);
    type(Qt::Key_A);
    EXPECT_EQ(laterCalls, 1);
}

TEST_F(EventMonitorsTest, PressesOfModifierKeysAloneAreNotKeyDowns)
{
    int calls = 0;
    addKeyMonitor([&](const KeyEvent &) {
        ++calls;
        return false;
    });
    type(Qt::Key_Shift);
    type(Qt::Key_Control);
    EXPECT_EQ(calls, 0);
    // With Control held, R still counts as one key-down: the modifier adds no call of its own.
    type(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(calls, 1);
}

TEST_F(EventMonitorsTest, LeftMouseDownsCanBeSwallowed)
{
    std::vector<MouseEvent> seen;
    // Captured by reference, so the test can change the monitor's answer halfway without
    // installing another.
    bool swallow = false;
    const EventMonitorToken token = EventMonitors::addLocalLeftMouseDownMonitor(
            [&](const MouseEvent &event) -> std::optional<MouseEvent> {
                seen.push_back(event);
                if (swallow)
                    return std::nullopt;
                return event;
            });
    // This monitor does not go through addKeyMonitor(), so its token has to be added by hand for
    // TearDown() to remove it.
    m_tokens.push_back(token);

    pressCounter(Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, &m_window);
    EXPECT_EQ(seen[0].location.toPoint(), m_counter->mapTo(&m_window, m_counter->rect().center()));
    // Qt's Control modifier is reported as the command flag.
    EXPECT_EQ(seen[0].modifierFlags, platform::ModifierFlag::command);
    EXPECT_EQ(m_counter->presses, 1);

    pressCounter(Qt::RightButton);
    EXPECT_EQ(seen.size(), 1u) << "only the left button is monitored";
    EXPECT_EQ(m_counter->presses, 2);

    // From here the monitor sees the press but keeps it: seen grows from 1 to 2 while the counter
    // stays at 2.
    swallow = true;
    pressCounter();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(m_counter->presses, 2);
}

TEST_F(EventMonitorsTest, AnOpenMenusKeysAndClicksAreTheMenusOwn)
{
    int keys = 0;
    addKeyMonitor([&](const KeyEvent &) {
        ++keys;
        // Swallows every key it is asked about, so Escape can close the menu below only if this
        // monitor is not asked.
        return true;
    });
    int clicks = 0;
    m_tokens.push_back(EventMonitors::addLocalLeftMouseDownMonitor(
            [&](const MouseEvent &event) -> std::optional<MouseEvent> {
                ++clicks;
                return event;
            }));

    QMenu menu;
    QAction *item = menu.addAction(QStringLiteral("Preferences…"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    int chosen = 0;
    QObject::connect(item, &QAction::triggered, [&] { ++chosen; });
    // The menu is a window of its own, so this position already fits its window handle and needs
    // no mapping.
    const QPoint itemCentre = menu.actionGeometry(item).center();
    QTest::mousePress(menu.windowHandle(), Qt::LeftButton, {}, itemCentre);
    QTest::mouseRelease(menu.windowHandle(), Qt::LeftButton, {}, itemCentre);
    EXPECT_EQ(chosen, 1);
    // Choosing the item closed the menu, so it is opened again for the key test.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible()) << "Escape reached the menu";
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(clicks, 0);

    // With the menu gone the same monitors are called again, which shows that the zeros above were
    // not due to monitors that never worked.
    type(Qt::Key_Escape);
    pressCounter();
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(clicks, 1);
}

// Keeps every start and stop request in order, not just the latest state, so a repeated start
// would be visible.
class FakeGlobalSource : public platform::GlobalEventSource
{
public:
    void setMonitoring(bool monitoring) override { changes.push_back(monitoring); }
    std::vector<bool> changes;
};

TEST(EventMonitors, GlobalMonitorsHearTheInstalledSource)
{
    FakeGlobalSource source;
    EventMonitors::setGlobalEventSource(&source);
    std::vector<QPointF> presses;
    const EventMonitorToken first = EventMonitors::addGlobalLeftMouseDownMonitor(
            [&](const MouseEvent &event) { presses.push_back(event.location); });
    const EventMonitorToken second
            = EventMonitors::addGlobalLeftMouseDownMonitor([](const MouseEvent &) {});
    EXPECT_EQ(source.changes, std::vector<bool>{ true }) << "started once, for the first";

    // Plays the part of the source reporting a press. There is no window of this program under it,
    // hence the null pointer.
    EventMonitors::deliverGlobalLeftMouseDown({ nullptr, QPointF(40, 50), 0 });
    EXPECT_EQ(presses, std::vector<QPointF>{ QPointF(40, 50) });

    EventMonitors::removeMonitor(first);
    // The source is stopped when the last monitor goes, so two removals add a single false to the
    // list.
    EventMonitors::removeMonitor(second);
    EXPECT_EQ(source.changes, (std::vector<bool>{ true, false }));
    EventMonitors::deliverGlobalLeftMouseDown({ nullptr, QPointF(1, 1), 0 });
    EXPECT_EQ(presses.size(), 1u);
    // The source is a local object, so it must be uninstalled before it goes out of scope.
    EventMonitors::setGlobalEventSource(nullptr);
}

} // namespace
