#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <map>

namespace platform {

/// Kernel events on the folders of whole trees, through one inotify instance
/// with a watch on each folder. FolderEventSource spends an instance on each
/// folder, which the per-user limit of instances would not allow for a home.
///
/// Each watch also counts against the user's limit of watches, which the
/// file manager's folder watchers share, so a watcher takes no more than its
/// budget of them and says when a folder is left unwatched.
///
/// Not tied to a thread, and not safe for two at once: its owner uses it
/// from one thread at a time. Paths are file-system bytes.
class TreeWatcher
{
public:
    struct Event
    {
        enum class Kind {
            /// An entry of a watched folder was added, removed, renamed,
            /// written or changed its attributes.
            entryChanged,
            /// A folder was made or moved into a watched folder; it is not
            /// watched yet.
            folderAdded,
            /// A watched folder went away (removed, or moved elsewhere); it
            /// and the folders below it are watched no more.
            folderRemoved,
            /// The kernel dropped events: anything may have changed.
            overflow,
        };

        Kind kind{ Kind::entryChanged };
        QByteArray path;

        bool operator==(const Event &) const = default;
    };

    enum class WatchResult {
        watched,
        /// Not a folder, gone, or not readable.
        unwatchable,
        /// The budget or the user's limit of watches is used up.
        exhausted,
    };

    /// Watches at most `budget` folders; 0 takes defaultBudget().
    explicit TreeWatcher(int budget = 0);
    ~TreeWatcher();
    TreeWatcher(const TreeWatcher &) = delete;
    TreeWatcher &operator=(const TreeWatcher &) = delete;

    /// Half the user's limit of inotify watches, leaving the rest to the
    /// folder watchers and to other applications.
    static int defaultBudget();

    /// The descriptor that turns readable when events wait; -1 when the
    /// instance could not be made.
    int descriptor() const { return m_descriptor; }

    /// Starts watching the entries of the folder (already watched is fine).
    WatchResult watch(const QByteArray &folder);
    /// Stops watching the folder and every folder below it.
    void unwatchTree(const QByteArray &folder);
    void unwatchAll();
    int watchCount() const { return int(m_folders.size()); }
    bool isWatching(const QByteArray &folder) const { return m_folders.count(folder) > 0; }

    /// Every event waiting, in order, without blocking.
    QList<Event> readEvents();

private:
    void forget(int wd);

    int m_descriptor{ -1 };
    int m_budget{ 0 };
    QHash<int, QByteArray> m_paths;
    /// Ordered, so that a tree's folders are found as one range.
    std::map<QByteArray, int> m_folders;
};

} // namespace platform
