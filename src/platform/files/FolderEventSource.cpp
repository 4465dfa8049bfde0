#include "files/FolderEventSource.h"

#include "core/MainQueue.h"
#include "files/InotifyWatches.h"

#include <sys/inotify.h>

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
    return InotifyWatches::shared().subscribe(path, watchedEvents, isFolderEvent);
}

void FolderEventSource::close(int watch)
{
    if (watch >= 0)
        InotifyWatches::shared().unsubscribe(watch);
}

FolderEventSource::FolderEventSource(int watch)
    : m_watch(watch)
{}

FolderEventSource::~FolderEventSource()
{
    if (m_resumed && !m_cancelled)
        InotifyWatches::shared().setListener(m_watch, nullptr);
}

void FolderEventSource::resume()
{
    if (m_cancelled || m_resumed || m_watch < 0)
        return;
    m_resumed = true;
    InotifyWatches::shared().setListener(m_watch, [this] { deliver(); });
}

void FolderEventSource::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Delivery stops now; the handler is the owner's and may outlive this
    // source, and only it closes the watch.
    if (m_resumed)
        InotifyWatches::shared().setListener(m_watch, nullptr);
    m_eventHandler = nullptr;
    MainQueue::async([handler = std::move(m_cancelHandler)] {
        if (handler)
            handler();
    });
}

void FolderEventSource::deliver()
{
    if (m_cancelled || !m_eventHandler)
        return;
    // The handler may cancel or destroy this source; it runs from a copy so
    // that clearing the handler does not destroy the running closure.
    const auto handler = m_eventHandler;
    handler();
}

} // namespace platform
