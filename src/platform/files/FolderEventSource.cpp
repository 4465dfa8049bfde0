#include "files/FolderEventSource.h"

#include "core/BackgroundWork.h"
#include "core/MainQueue.h"
#include "files/InotifyEvents.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// The folder's own writes (entries added, removed, renamed; for a folder,
// "extend" and link-count changes come from the same operations), its
// deletion and renaming, and its attributes. Changes inside the files of the
// folder are not the folder's changes and are left out, as are events that
// only say a file was opened or read.
constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                   | IN_DELETE_SELF | IN_MOVE_SELF;

bool isFolderEvent(const inotify_event &event)
{
    // A queue overflow may have dropped anything, and an unmount takes the
    // folder away: both count as changes.
    if (event.mask & (IN_Q_OVERFLOW | IN_UNMOUNT))
        return true;
    // Attribute events also arrive for the entries; only the folder's own
    // attributes are its change.
    if (event.mask & IN_ATTRIB)
        return event.len == 0;
    // IN_IGNORED only says the watch is gone, after the event that removed it.
    return (event.mask & watchedEvents) != 0;
}

} // namespace

int FolderEventSource::open(const QString &path)
{
    if (path.isEmpty())
        return -1;
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return -1;
    if (::inotify_add_watch(descriptor, QFile::encodeName(path).constData(), watchedEvents) < 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void FolderEventSource::close(int descriptor)
{
    if (descriptor < 0)
        return;
    // The last close of an inotify instance waits until the kernel has
    // retired its watch, which takes a grace period of the notification
    // machinery: milliseconds, and many more on a busy machine. Nobody needs
    // to wait for that, least of all the main thread while a folder opens.
    BackgroundWork::run(
            std::weak_ptr<const void>(),
            [descriptor](const CancellationToken &) { ::close(descriptor); }, {},
            BackgroundWork::low);
}

FolderEventSource::FolderEventSource(int descriptor)
    : m_descriptor(descriptor)
{}

// Qt allows a socket notifier to be destroyed from its own activation, so the
// event handler may cancel or destroy the source it was called from.
FolderEventSource::~FolderEventSource() = default;

void FolderEventSource::resume()
{
    if (m_cancelled || m_notifier || m_descriptor < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
}

void FolderEventSource::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // The notifier goes now, before the handler closes the descriptor it
    // watches; the handler is the owner's and may outlive this source.
    m_notifier.reset();
    m_eventHandler = nullptr;
    MainQueue::async([handler = std::move(m_cancelHandler)] {
        if (handler)
            handler();
    });
}

void FolderEventSource::readEvents()
{
    bool changed = false;
    drainInotifyEvents(m_descriptor, [&](const inotify_event &event, const char *) {
        changed = changed || isFolderEvent(event);
    });
    if (changed && !m_cancelled && m_eventHandler) {
        // The handler may cancel this source; it runs from a copy so that
        // clearing the handler does not destroy the running closure.
        const auto handler = m_eventHandler;
        handler();
    }
}

} // namespace platform
