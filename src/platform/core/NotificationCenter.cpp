/*
 * Delivers named notifications to registered handlers, synchronously and in order of registration.
 * addObserver() stores a handler under a fresh id and returns the token that owns the
 * registration; resetting, destroying or move-assigning over that token takes the handler out
 * again. post() works from a snapshot of the matching handlers, so the list may change during
 * delivery. A token holds a plain pointer to its center, which must outlive it while it is active.
 */
#include "core/NotificationCenter.h"

#include "core/MainThread.h"

#include <algorithm>

namespace platform {

ObserverToken::ObserverToken(NotificationCenter *center, std::uint64_t id)
    : m_center(center)
    , m_id(id)
{}

ObserverToken::ObserverToken(ObserverToken &&other) noexcept
    : m_center(std::exchange(other.m_center, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{}

ObserverToken &ObserverToken::operator=(ObserverToken &&other) noexcept
{
    // Without this check a self-move would reset the token and drop its own registration.
    if (this != &other) {
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ObserverToken::~ObserverToken()
{
    reset();
}

void ObserverToken::reset()
{
    if (m_center)
        m_center->removeObserver(m_id);
    m_center = nullptr;
    m_id = 0;
}

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter &NotificationCenter::workspaceCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString &name, Handler handler,
                                              const QObject *context)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    const auto id = m_nextId++;
    // The handler is shared so that a snapshot in post() keeps it alive even if it removes itself
    // while running. The flag tells an observer without a context from one whose context is gone,
    // as both have a null pointer.
    m_observers.push_back({ id, name, std::make_shared<Handler>(std::move(handler)),
                            QPointer<const QObject>(context), context != nullptr });
    return ObserverToken(this, id);
}

void NotificationCenter::removeObserver(std::uint64_t id)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    std::erase_if(m_observers, [id](const Observer &o) { return o.id == id; });
}

void NotificationCenter::post(const QString &name, const QVariant &object,
                              const QVariantMap &userInfo)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    const Notification notification{ name, object, userInfo };
    // Observers may add or remove observers while being notified: deliver to
    // a snapshot, skipping any that were removed on the way.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
    for (const auto &o : m_observers) {
        if (o.name.isEmpty() || o.name == name) {
            if (o.hasContext && !o.context)
                continue;
            targets.emplace_back(o.id, o.handler);
        }
    }
    // With observers 1, 2 and 3, if 1 removes 2 and adds 4, then 3 still runs and 4 waits for the
    // next post.
    for (const auto &target : targets) {
        const auto id = target.first;
        const bool stillRegistered
                = std::any_of(m_observers.begin(), m_observers.end(), [id](const Observer &o) {
                      return o.id == id && (!o.hasContext || o.context);
                  });
        if (stillRegistered)
            (*target.second)(notification);
    }
}

} // namespace platform
