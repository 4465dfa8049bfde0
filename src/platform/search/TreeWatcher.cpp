/*
 * Keeps one inotify watch on each folder it takes on and turns raw kernel events into events with
 * full paths. inotify is not recursive, so the owner must call watch() for a folder reported as
 * added. m_paths finds the folder of an event by its watch number and m_folders the watch of a
 * folder; the two must stay in step, so watch() fills both and forget() clears both. By the time a
 * folder is reported removed, its watches have been dropped.
 */
#include "search/TreeWatcher.h"

#include "files/InotifyEvents.h"
#include "files/RegularFile.h"

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Entries coming and going, their contents and attributes (a changed
// modification time arrives as either), and the folder itself going away.
// Links are not followed, as the crawl does not follow them.
constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
                                   | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR
                                   | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// Used when the user's limit cannot be read.
constexpr int fallbackWatchLimit = 8192;

} // namespace

TreeWatcher::TreeWatcher(int budget)
    : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_budget(budget > 0 ? budget : defaultBudget())
{}

TreeWatcher::~TreeWatcher()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int TreeWatcher::defaultBudget()
{
    const auto limit
            = RegularFile::read(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"), 64);
    bool ok = false;
    // A limit of 65536 gives a budget of 32768, and one that cannot be read gives 4096; a limit of
    // 1 halves to 0 and is raised to 1.
    int watches = limit && *limit ? (*limit)->trimmed().toInt(&ok) : 0;
    if (!ok || watches <= 0)
        watches = fallbackWatchLimit;
    return std::max(1, watches / 2);
}

TreeWatcher::WatchResult TreeWatcher::watch(const QByteArray &folder)
{
    if (m_descriptor < 0)
        return WatchResult::exhausted;
    if (m_folders.count(folder))
        return WatchResult::watched;
    if (int(m_folders.size()) >= m_budget)
        return WatchResult::exhausted;
    const int wd = ::inotify_add_watch(m_descriptor, folder.constData(), watchedEvents);
    // ENOSPC means the user's limit is reached, which affects later folders too; other errors are
    // put down to this folder, and the caller can go on.
    if (wd < 0)
        return errno == ENOSPC ? WatchResult::exhausted : WatchResult::unwatchable;
    // The same folder under another name (a bind mount, a hard-linked
    // folder) gets the same watch; the later name is the one reported.
    if (const auto known = m_paths.constFind(wd); known != m_paths.cend())
        m_folders.erase(*known);
    m_paths.insert(wd, folder);
    m_folders[folder] = wd;
    return WatchResult::watched;
}

void TreeWatcher::forget(int wd)
{
    const auto found = m_paths.find(wd);
    if (found == m_paths.end())
        return;
    // The path is read out of the m_paths entry, so that entry is erased last.
    m_folders.erase(*found);
    m_paths.erase(found);
}

void TreeWatcher::unwatchTree(const QByteArray &folder)
{
    // Numbers are gathered first, since forget() erases from the map being walked.
    QList<int> removed;
    if (const auto self = m_folders.find(folder); self != m_folders.end())
        removed.append(self->second);
    const auto below = folder.endsWith('/') ? folder : folder + '/';
    for (auto it = m_folders.lower_bound(below);
         it != m_folders.end() && it->first.startsWith(below); ++it)
        removed.append(it->second);
    // A folder moved away keeps its kernel watch, which would go on reporting under the old path.
    for (const int wd : removed) {
        ::inotify_rm_watch(m_descriptor, wd);
        forget(wd);
    }
}

void TreeWatcher::unwatchAll()
{
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it)
        ::inotify_rm_watch(m_descriptor, it.key());
    m_paths.clear();
    m_folders.clear();
}

QList<TreeWatcher::Event> TreeWatcher::readEvents()
{
    QList<Event> events;
    if (m_descriptor < 0)
        return events;
    drainInotifyEvents(m_descriptor, [&](const inotify_event &event, const char *name) {
        // An overflow belongs to no watch, so it is tested before the lookup would discard it.
        if (event.mask & IN_Q_OVERFLOW) {
            events.append({ Event::Kind::overflow, {} });
            return;
        }
        const auto folder = m_paths.constFind(event.wd);
        // Events of a watch removed meanwhile belong to a folder that
        // was already reported gone.
        if (folder == m_paths.cend())
            return;
        if (event.mask & IN_IGNORED) {
            forget(event.wd);
            return;
        }
        // A copy, since unwatchTree() erases the entry that the iterator points to.
        const QByteArray folderPath = *folder;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            unwatchTree(folderPath);
            events.append({ Event::Kind::folderRemoved, folderPath });
            return;
        }
        if (event.len == 0 || name[0] == '\0')
            return;
        QByteArray path = folderPath;
        if (!path.endsWith('/'))
            path += '/';
        path += name;
        const bool isFolder = event.mask & IN_ISDIR;
        // A folder renamed from a to b inside a watched folder arrives as a removal of a and an
        // addition of b; a mere attribute change of a folder counts as entryChanged.
        if (isFolder && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
            events.append({ Event::Kind::folderAdded, path });
        } else if (isFolder && (event.mask & (IN_DELETE | IN_MOVED_FROM))) {
            unwatchTree(path);
            events.append({ Event::Kind::folderRemoved, path });
        } else {
            events.append({ Event::Kind::entryChanged, path });
        }
    });
    return events;
}

} // namespace platform
