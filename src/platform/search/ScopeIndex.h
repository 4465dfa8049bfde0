#pragma once

#include "core/BackgroundWork.h"
#include "search/MetadataQuery.h"
#include "search/TreeWatcher.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace platform {

/// What a metadata query knows of its scopes between passes: the first items
/// in query order of those changed since the date, followed through kernel
/// events on the scopes' folders, so that a change costs a status call or
/// two instead of a crawl. The query's results are the first items that
/// pass its filter, up to its limit; the filter's verdicts are kept until
/// the item changes.
///
/// With a limit, only the first keptPerResult times as many items are kept
/// (a home of 200,000 files would otherwise hold them all in memory). The
/// kept items are always the exact front of the order: an item that changes
/// is kept when it moves in front of the last kept one. When too few of the
/// kept items pass the filter and more exist, the scopes are crawled again
/// with room for twice as many.
///
/// A crawl does not descend into hidden (dot) folders or through symbolic
/// links. When the scopes hold more folders than the watch budget allows,
/// the index lets go of its watches and is left to be crawled again
/// (isFollowingChanges() turns false).
///
/// Runs on worker threads, used by one task at a time.
class ScopeIndex
{
public:
    static constexpr int keptPerResult = 10;
    static constexpr int minimumKept = 1000;

    struct Configuration
    {
        QStringList scopes;
        std::optional<QDateTime> since;
        QList<MetadataSortDescriptor> sort;
        QString recentlyUsedPath;
        MetadataQuery::ResultFilter filter;
        /// 0 for no limit.
        int limit{ 0 };
        /// 0 for TreeWatcher's default.
        int watchBudget{ 0 };
        /// How many items are kept at first; 0 for the share the limit
        /// gives, which is all of them without a limit.
        int kept{ 0 };
    };

    explicit ScopeIndex(Configuration configuration);
    ScopeIndex(const ScopeIndex &) = delete;
    ScopeIndex &operator=(const ScopeIndex &) = delete;

    /// Readable when the kernel has events for update(); -1 without any.
    int descriptor() const;
    /// Whether every folder crawled is watched, so that update() sees every
    /// change; when false, changes are only seen by crawling again.
    bool isFollowingChanges() const { return m_following; }

    /// Crawls the scopes anew. The results, or none when they are the ones
    /// the last call of either kind gave.
    std::optional<QList<MetadataItem>> rebuild(const CancellationToken &token);
    /// Takes in the changes reported since the last call: a status call for
    /// each changed item, a crawl of each folder added.
    std::optional<QList<MetadataItem>> update(const CancellationToken &token);

    /// Items kept, filtered or not.
    int itemCount() const { return int(m_items.size()); }
    /// Whether items beyond the kept ones exist.
    bool isTruncated() const { return m_truncated; }
    int watchCount() const { return m_watcher.watchCount(); }

    /// Milliseconds since the epoch of a file time, or none when the time
    /// is out of range (a time set far in the future on a file system that
    /// stores it).
    static std::optional<qint64> milliseconds(qint64 seconds, long nanoseconds);

private:
    struct Entry
    {
        QByteArray path;
        MetadataItem item;
        /// The filter's verdict: the item as the filter left it, or none
        /// for a refusal; unset until asked.
        std::optional<std::optional<MetadataItem>> verdict;
    };
    using Items = std::map<QByteArray, Entry>;

    struct Order
    {
        const ScopeIndex *index;
        bool operator()(const Entry *a, const Entry *b) const;
    };

    void clear();
    void crawl(const QByteArray &folder, int depth, const CancellationToken &token);
    /// Takes in an item changed since the date: kept when it is among the
    /// first, else counted as one beyond.
    void consider(QByteArray path, qint64 changed);
    /// Reads the item's status again: in, out or moved in the order.
    void refresh(const QByteArray &path);
    void remove(Items::iterator it);
    void removeTree(const QByteArray &folder);
    /// Reads the list again and adds the paths whose date changed.
    void readRecentlyUsed(std::set<QByteArray> &changed);
    void stopFollowing();
    /// How deep the path lies below the scope that holds it (1 for an entry
    /// of the scope itself); none outside the scopes and in hidden folders.
    std::optional<int> depthBelowScope(const QByteArray &path) const;
    /// The results, and whether the kept items gave as many as they should.
    std::pair<QList<MetadataItem>, bool> results();
    std::optional<QList<MetadataItem>> changedResults(QList<MetadataItem> results);

    Configuration m_configuration;
    qint64 m_since{ 0 };
    QList<QByteArray> m_scopes;
    QByteArray m_recentlyUsedFolder;
    QByteArray m_recentlyUsedPath;
    QHash<QString, QDateTime> m_lastUsed;
    Items m_items;
    std::set<Entry *, Order> m_order{ Order{ this } };
    std::size_t m_capacity{ 0 };
    bool m_truncated{ false };
    TreeWatcher m_watcher;
    bool m_following{ true };
    std::optional<QList<MetadataItem>> m_lastResults;
};

} // namespace platform
