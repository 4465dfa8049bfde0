/*
 * Keeps one process-wide list of callbacks for key presses and left clicks in the application's
 * windows and for left clicks reported by a global source, and calls those of a kind in the order
 * they were added. Local events arrive through a filter on the application object, which turns
 * them into the platform's own events and asks the registry whether to swallow them. A local
 * monitor that returns false swallows the event, so neither later monitors nor the window get it;
 * global monitors have no such say. The global source is switched on with the first global monitor
 * and off with the last.
 */
#include "events/EventMonitors.h"

#include "desktop/Keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Decides which of a Monitor's three callbacks is set and which dispatch function runs it.
enum class Kind { localKey, localMouse, globalMouse };

// Only the callback that matches the kind is set and the other two stay null, so entries must be
// picked by kind before a callback is called.
struct Monitor
{
    quint64 id{ 0 };
    Kind kind{ Kind::localKey };
    // Shared, so that a monitor that removes itself keeps running to its end.
    std::shared_ptr<EventMonitors::KeyMonitor> key;
    std::shared_ptr<EventMonitors::MouseMonitor> mouse;
    std::shared_ptr<EventMonitors::GlobalMouseMonitor> global;
    QPointer<const QObject> context;
    // Tells a monitor added without a context from one whose context has been destroyed; the
    // pointer is null in both cases.
    bool hasContext{ false };

    bool isLive() const { return !hasContext || context; }
};

// Gives null for a window that belongs to no top-level widget; the filter still reports such
// events, with a null window.
QWidget *widgetOf(QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

/// Watches what the window system delivers to the application's windows.
/// Qt hands a key or mouse press to the window first and then passes it on
/// to the widget inside (again to each parent when a widget ignores it), so
/// the window's delivery is the one that comes exactly once per press.
class ApplicationEventFilter : public QObject
{
public:
    // Both functions are called unchecked, so they must be set before the filter is installed, as
    // installFilter() does.
    std::function<bool(const KeyEvent &)> onKeyDown;
    std::function<bool(const MouseEvent &)> onLeftMouseDown;

protected:
    // Sees every event sent to the application's objects, so the cheap type test comes first.
    // Returning true stops Qt from delivering the event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
            return false;
        if (!watched->isWindowType())
            return false;
        QWidget *window = widgetOf(static_cast<QWindow *>(watched));
        // An open menu tracks its own keys and clicks: Escape closes the
        // menu alone, and choosing an item is no click in another window.
        if (qobject_cast<QMenu *>(window))
            return false;
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A modifier on its own is not reported: Shift followed by A reaches the monitors
            // once, for A.
            if (KeyEvent::isModifierKey(key->key()))
                return false;
            return onKeyDown(KeyEvent::fromQt(*key, window));
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        return onLeftMouseDown(
                { window, mouse->position(), Keyboard::flagsFromQt(mouse->modifiers()) });
    }
};

// Nothing here is locked, so monitors are to be added, removed and dispatched on the one thread
// that handles events.
class Registry
{
public:
    static Registry &shared()
    {
        // Never destroyed: monitors may be removed by objects that outlive
        // static destruction order.
        static auto *registry = new Registry;
        return *registry;
    }

    EventMonitorToken add(Monitor monitor)
    {
        monitor.id = m_nextId++;
        const Kind kind = monitor.kind;
        m_monitors.push_back(std::move(monitor));
        // Counted after the insertion, so 1 means this is the first global monitor. Without a
        // source nothing is switched on yet; setGlobalSource() makes up for it.
        if (kind == Kind::globalMouse && count(Kind::globalMouse) == 1 && m_globalSource)
            m_globalSource->setMonitoring(true);
        // Asked on every local addition: it does nothing when the filter exists, and tries again
        // when an earlier monitor came before the application object.
        if (kind != Kind::globalMouse)
            installFilter();
        return { m_monitors.back().id };
    }

    // A token that is unknown or already removed is ignored.
    void remove(EventMonitorToken token)
    {
        const auto found = std::find_if(m_monitors.begin(), m_monitors.end(),
                                        [token](const Monitor &m) { return m.id == token.id; });
        if (found == m_monitors.end())
            return;
        // Copied first, because erasing invalidates the iterator.
        const Kind kind = found->kind;
        m_monitors.erase(found);
        if (kind == Kind::globalMouse && count(Kind::globalMouse) == 0 && m_globalSource)
            m_globalSource->setMonitoring(false);
        if (count(Kind::localKey) + count(Kind::localMouse) == 0)
            removeFilter();
    }

    // The old source is switched off before the pointer changes, and the new one is switched on
    // only if global monitors are waiting. The source is not owned: it must stay alive until
    // another source or null is set.
    void setGlobalSource(GlobalEventSource *source)
    {
        if (m_globalSource && count(Kind::globalMouse) > 0)
            m_globalSource->setMonitoring(false);
        m_globalSource = source;
        if (m_globalSource && count(Kind::globalMouse) > 0)
            m_globalSource->setMonitoring(true);
    }

    /// True when a monitor swallowed the event.
    bool dispatchKey(const KeyEvent &event)
    {
        // The list is a copy, so each entry is checked again just before its call: if the first
        // monitor removes the second, the second is still in the copy but does not run. False from
        // a monitor means swallow, hence the negation.
        for (const auto &monitor : snapshot(Kind::localKey)) {
            if (isInstalled(monitor.id) && monitor.isLive() && !(*monitor.key)(event))
                return true;
        }
        return false;
    }

    bool dispatchMouse(const MouseEvent &event)
    {
        for (const auto &monitor : snapshot(Kind::localMouse)) {
            if (isInstalled(monitor.id) && monitor.isLive() && !(*monitor.mouse)(event))
                return true;
        }
        return false;
    }

    void dispatchGlobal(const MouseEvent &event)
    {
        // Every live monitor gets the click, as no return value can end the loop.
        for (const auto &monitor : snapshot(Kind::globalMouse)) {
            if (isInstalled(monitor.id) && monitor.isLive())
                (*monitor.global)(event);
        }
    }

    int size() const { return int(m_monitors.size()); }

private:
    int count(Kind kind) const
    {
        return int(std::count_if(m_monitors.begin(), m_monitors.end(),
                                 [kind](const Monitor &m) { return m.kind == kind; }));
    }

    // Monitors installed while an event is dispatched see the next event,
    // not this one; monitors removed meanwhile are skipped.
    std::vector<Monitor> snapshot(Kind kind) const
    {
        // A copy also because a callback may add or remove monitors, which would invalidate
        // iterators into m_monitors.
        std::vector<Monitor> monitors;
        std::copy_if(m_monitors.begin(), m_monitors.end(), std::back_inserter(monitors),
                     [kind](const Monitor &m) { return m.kind == kind; });
        return monitors;
    }

    bool isInstalled(quint64 id) const
    {
        return std::any_of(m_monitors.begin(), m_monitors.end(),
                           [id](const Monitor &m) { return m.id == id; });
    }

    void installFilter()
    {
        // Without an application object there is nothing to filter yet, and the next local monitor
        // added tries again.
        if (m_filter || !QCoreApplication::instance())
            return;
        m_filter = std::make_unique<ApplicationEventFilter>();
        // Capturing this is sound because the registry is never destroyed.
        m_filter->onKeyDown = [this](const KeyEvent &event) { return dispatchKey(event); };
        m_filter->onLeftMouseDown
                = [this](const MouseEvent &event) { return dispatchMouse(event); };
        QCoreApplication::instance()->installEventFilter(m_filter.get());
    }

    void removeFilter()
    {
        // Deleting a filter removes it from the application.
        m_filter.reset();
    }

    std::vector<Monitor> m_monitors;
    // Counts up and is never reused, so an old token cannot remove a newer monitor. Starting at 1
    // leaves 0 for entries not yet added.
    quint64 m_nextId{ 1 };
    std::unique_ptr<ApplicationEventFilter> m_filter;
    GlobalEventSource *m_globalSource{ nullptr };
};

// Fills in what all kinds share; the caller sets the matching callback and add() gives the id.
Monitor monitorOf(Kind kind, const QObject *context)
{
    Monitor monitor;
    monitor.kind = kind;
    monitor.context = context;
    monitor.hasContext = context != nullptr;
    return monitor;
}

} // namespace

EventMonitorToken EventMonitors::addLocalKeyDownMonitor(KeyMonitor monitor, const QObject *context)
{
    Monitor entry = monitorOf(Kind::localKey, context);
    entry.key = std::make_shared<KeyMonitor>(std::move(monitor));
    return Registry::shared().add(std::move(entry));
}

EventMonitorToken EventMonitors::addLocalLeftMouseDownMonitor(MouseMonitor monitor,
                                                              const QObject *context)
{
    Monitor entry = monitorOf(Kind::localMouse, context);
    entry.mouse = std::make_shared<MouseMonitor>(std::move(monitor));
    return Registry::shared().add(std::move(entry));
}

EventMonitorToken EventMonitors::addGlobalLeftMouseDownMonitor(GlobalMouseMonitor monitor,
                                                               const QObject *context)
{
    // Needs no event filter: its clicks come in through deliverGlobalLeftMouseDown().
    Monitor entry = monitorOf(Kind::globalMouse, context);
    entry.global = std::make_shared<GlobalMouseMonitor>(std::move(monitor));
    return Registry::shared().add(std::move(entry));
}

void EventMonitors::removeMonitor(EventMonitorToken token)
{
    Registry::shared().remove(token);
}

void EventMonitors::setGlobalEventSource(GlobalEventSource *source)
{
    Registry::shared().setGlobalSource(source);
}

void EventMonitors::deliverGlobalLeftMouseDown(const MouseEvent &event)
{
    Registry::shared().dispatchGlobal(event);
}

int EventMonitors::monitorCount()
{
    // Counts the monitors of all three kinds together.
    return Registry::shared().size();
}

} // namespace platform
