#pragma once

#include <QString>

#include <functional>

namespace platform {

/// Kernel events on one folder: its entries being added, removed or renamed,
/// and the folder itself being deleted, moved, unmounted or changing its
/// attributes. Events are delivered on the main loop; a burst that arrives
/// before the handler runs is delivered once.
///
/// The watch a source runs on comes from open() and belongs to the caller:
/// the source never closes it. After cancel() the source delivers nothing
/// more, and its cancellation handler runs on a later turn of the main queue,
/// which is where the owner closes the watch.
///
/// Watches are subscriptions to one inotify instance shared by every source
/// (InotifyWatches): watchers of one folder share its kernel watch and still
/// close theirs independently. An inotify watch does not keep the volume from
/// being unmounted; the unmount is reported as an event. Main thread only.
class FolderEventSource
{
public:
    /// Watches the folder at the path. Returns the watch, or -1 when the
    /// folder cannot be watched (missing, no read permission, or the per-user
    /// limit of watches reached).
    static int open(const QString &path);
    /// Closes a watch returned by open(); a closed or unknown one is ignored.
    static void close(int watch);

    /// A source on a watch from open(); it delivers once resumed.
    explicit FolderEventSource(int watch);
    /// Stops delivery. The cancellation handler is not run: a source that is
    /// destroyed without cancel() leaves its watch to the owner.
    ~FolderEventSource();
    FolderEventSource(const FolderEventSource &) = delete;
    FolderEventSource &operator=(const FolderEventSource &) = delete;

    int watch() const { return m_watch; }

    void setEventHandler(std::function<void()> handler) { m_eventHandler = std::move(handler); }
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }

    /// Starts delivering events.
    void resume();
    /// Stops delivering events at once and runs the cancellation handler on
    /// a later turn of the main queue. A second call does nothing.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    void deliver();

    int m_watch{ -1 };
    bool m_cancelled{ false };
    bool m_resumed{ false };
    std::function<void()> m_eventHandler;
    std::function<void()> m_cancelHandler;
};

} // namespace platform
