#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class NotificationCenter;

/// Keeps an observer registered while it lives; destroying or resetting it
/// removes the observer.
class ObserverToken
{
public:
    ObserverToken() = default;
    ObserverToken(NotificationCenter *center, std::uint64_t id);
    ObserverToken(ObserverToken &&other) noexcept;
    ObserverToken &operator=(ObserverToken &&other) noexcept;
    ObserverToken(const ObserverToken &) = delete;
    ObserverToken &operator=(const ObserverToken &) = delete;
    ~ObserverToken();

    void reset();
    bool isActive() const { return m_center != nullptr; }

private:
    NotificationCenter *m_center{ nullptr };
    std::uint64_t m_id{ 0 };
};

/// In-process publish and subscribe by name, on the main thread. Observers
/// run synchronously inside post(), in the order they were added.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    /// The process's default center.
    static NotificationCenter &defaultCenter();
    /// The workspace's center (volumes, the active space, applications).
    static NotificationCenter &workspaceCenter();

    /// An empty name observes every notification. When a context is given the
    /// observer is skipped once the context is destroyed, so it holds its
    /// owner weakly.
    [[nodiscard]] ObserverToken addObserver(const QString &name, Handler handler,
                                            const QObject *context = nullptr);

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    void removeObserver(std::uint64_t id);

private:
    struct Observer
    {
        std::uint64_t id;
        QString name;
        std::shared_ptr<Handler> handler;
        QPointer<const QObject> context;
        bool hasContext;
    };

    std::vector<Observer> m_observers;
    std::uint64_t m_nextId{ 1 };
};

} // namespace platform
