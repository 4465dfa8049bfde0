#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

/// Kernel events on one folder: its entries being added, removed or renamed,
/// and the folder itself being deleted, moved, unmounted or changing its
/// attributes. Events are delivered on the main loop; a burst that arrives
/// before the handler runs is delivered once.
///
/// The descriptor a source runs on comes from open() and belongs to the
/// caller: the source never closes it. After cancel() the source delivers
/// nothing more, and its cancellation handler runs on a later turn of the main
/// queue, which is where the owner closes the descriptor.
///
/// Each descriptor is an inotify instance of its own holding a single watch
/// on the folder. Watch descriptors inside one shared instance would not do:
/// the kernel hands out the same watch descriptor for the same folder, so two
/// watchers of one folder (the browser's and a column's) could not close
/// theirs independently. An inotify watch does not keep the volume from being
/// unmounted; the unmount is reported as an event.
class FolderEventSource
{
public:
    /// Opens the folder at the path for event notification only. Returns the
    /// descriptor, or -1 when the folder cannot be watched (missing, no read
    /// permission, or the per-user limit of instances reached).
    static int open(const QString &path);
    /// Closes a descriptor returned by open(), on a worker: the caller does
    /// not wait for the kernel to retire the watch.
    static void close(int descriptor);

    /// A source on a descriptor from open(); it delivers once resumed.
    explicit FolderEventSource(int descriptor);
    /// Stops delivery. The cancellation handler is not run: a source that is
    /// destroyed without cancel() leaves its descriptor to the owner.
    ~FolderEventSource();
    FolderEventSource(const FolderEventSource &) = delete;
    FolderEventSource &operator=(const FolderEventSource &) = delete;

    int descriptor() const { return m_descriptor; }

    void setEventHandler(std::function<void()> handler) { m_eventHandler = std::move(handler); }
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }

    /// Starts delivering events.
    void resume();
    /// Stops delivering events at once and runs the cancellation handler on
    /// a later turn of the main queue. A second call does nothing.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    void readEvents();

    int m_descriptor{ -1 };
    bool m_cancelled{ false };
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_eventHandler;
    std::function<void()> m_cancelHandler;
};

} // namespace platform
