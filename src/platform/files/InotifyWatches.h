#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;
struct inotify_event;

namespace platform {

/// One inotify instance for the whole process, holding the watch of every
/// folder event source (the search's tree watcher keeps its own). Each folder
/// is watched once in the kernel however many watchers it has: the browser's
/// watcher and the column showing the same folder share one kernel watch.
/// Adding the first watch of a folder costs the kernel a walk over every
/// cached entry of the folder (the watch asks for attribute changes); a
/// second watcher of that folder costs nothing. One instance also keeps many
/// open columns within the per-user limit of instances.
///
/// Every watcher holds a subscription of its own, named by a handle that is
/// never reused in a run, so that watchers of one folder come and go
/// independently. Main thread only.
class InotifyWatches
{
public:
    using Accept = bool (*)(const inotify_event &event);

    /// The one instance, for the whole run: the kernel's instance outlives
    /// every watcher, which may give up its subscription during exit.
    static InotifyWatches &shared();

    /// Subscribes to the kernel's events in the mask on the folder; an event
    /// counts as the folder's change when `accept` takes it. One kernel watch
    /// serves every subscription of a folder, so every caller passes the same
    /// mask and test. Returns the subscription's handle, or -1 when the
    /// folder cannot be watched.
    int subscribe(const QString &path, uint32_t mask, Accept accept);
    /// Ends a subscription; the kernel watch goes with the folder's last.
    /// An unknown or ended handle is ignored.
    void unsubscribe(int handle);

    /// Calls the listener once per read of the kernel's queue in which the
    /// subscription's folder changed. A null listener stops delivery. The
    /// listener may end or replace any subscription, its own included.
    void setListener(int handle, std::function<void()> listener);

    /// The instance's descriptor (-1 before the first subscription), for
    /// tests asking whether the kernel queued anything.
    int descriptor() const { return m_descriptor; }

private:
    InotifyWatches() = default;
    InotifyWatches(const InotifyWatches &) = delete;
    InotifyWatches &operator=(const InotifyWatches &) = delete;

    bool start();
    void readEvents();
    void forgetWatch(int watch);

    struct Subscription
    {
        /// The kernel's watch descriptor, -1 once the kernel dropped the
        /// watch (the folder deleted or unmounted).
        int watch{ -1 };
        std::function<void()> listener;
    };

    struct Watch
    {
        int subscriptions{ 0 };
        Accept accept{ nullptr };
    };

    int m_descriptor{ -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_nextHandle{ 0 };
    std::unordered_map<int, Subscription> m_subscriptions;
    /// By the kernel's watch descriptor.
    std::unordered_map<int, Watch> m_watches;
};

} // namespace platform
