#pragma once

#include "core/BackgroundWork.h"
#include "core/MainQueue.h"
#include "files/FileSystem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace platform {

class ScopeIndex;

/// One result of a metadata query.
struct MetadataItem
{
    QString path;
    /// When the item was last opened, from the desktop's recently-used list.
    std::optional<QDateTime> lastUsedDate;
    /// When the item's contents last changed.
    std::optional<QDateTime> contentChangeDate;
    /// Whatever the query's result filter read of the item for its caller.
    std::optional<ResourceValues> resourceValues{};

    bool operator==(const MetadataItem &other) const;
};

struct MetadataSortDescriptor
{
    enum class Attribute { lastUsedDate, contentChangeDate };

    Attribute attribute{ Attribute::lastUsedDate };
    bool ascending{ false };
};

/// A live query over folders for items whose contents changed since a date,
/// in a chosen order: the desktop search of the other platform, done here by
/// crawling the scopes on a worker thread once and then following the
/// kernel's events on their folders. Last-used dates come from the desktop's
/// recently-used list, change dates from the file system.
///
/// Results arrive on the main thread. The first complete set is announced
/// with didFinishGatheringNotification; afterwards a changed set is announced
/// with didUpdateNotification, updateLatency after the first change the
/// kernel reported. Both are posted on the default notification center with
/// the query (a QObject pointer) as their object. While updates are disabled,
/// results stay as they are and a new set waits until updates are enabled
/// again. Where the scopes hold more folders than can be watched, they are
/// crawled again every refreshInterval instead.
///
/// A result filter and a limit run on the worker thread: the results are the
/// first items in order that the filter accepts, up to the limit, and the
/// main thread only ever sees those.
///
/// The crawl does not descend into hidden (dot) folders or through symbolic
/// links, as the desktop search it stands for indexes neither, and that also
/// keeps caches and trash out of the walk.
class MetadataQuery : public QObject
{
    Q_OBJECT

public:
    static const QString didFinishGatheringNotification;
    static const QString didUpdateNotification;
    /// How often scopes that cannot be watched whole are crawled again.
    static constexpr Duration refreshInterval{ 60'000 };
    /// How long changes are gathered before they are looked at, so that a
    /// burst of them costs one pass.
    static constexpr Duration updateLatency{ 1'000 };

    /// Decides whether an item is a result, on a worker thread; it may read
    /// into the item what the caller will want of it. Must be safe to call
    /// from any thread.
    using ResultFilter = std::function<bool(MetadataItem &item)>;

    explicit MetadataQuery(QObject *parent = nullptr);
    ~MetadataQuery() override;

    /// The scope of the current user's home folder.
    static QString userHomeScope();

    /// Only items whose contents changed at or after the date are results.
    void setContentChangedSince(const QDateTime &date) { m_contentChangedSince = date; }
    std::optional<QDateTime> contentChangedSince() const { return m_contentChangedSince; }
    void setSortDescriptors(const QList<MetadataSortDescriptor> &sort) { m_sort = sort; }
    const QList<MetadataSortDescriptor> &sortDescriptors() const { return m_sort; }
    void setSearchScopes(const QStringList &scopes) { m_scopes = scopes; }
    const QStringList &searchScopes() const { return m_scopes; }
    void setResultFilter(ResultFilter filter) { m_filter = std::move(filter); }
    /// At most this many results; 0 for all.
    void setResultLimit(int limit) { m_limit = limit; }
    int resultLimit() const { return m_limit; }
    /// Where last-used dates come from; the desktop's list unless set.
    void setRecentlyUsedPath(const QString &path) { m_recentlyUsedPath = path; }
    /// At most this many folders are watched; 0 for the default share.
    void setWatchBudget(int folders) { m_watchBudget = folders; }

    /// Whether changes are followed through kernel events rather than by
    /// crawling again (known once gathered).
    bool isFollowingChanges() const { return m_following; }

    /// Starts gathering; false when the query already runs.
    bool start();
    void stop();
    bool isStarted() const { return m_started; }

    void disableUpdates();
    void enableUpdates();

    const QList<MetadataItem> &results() const { return m_results; }

    /// Orders items by the descriptors; ties keep the path order.
    static void sort(QList<MetadataItem> &items, const QList<MetadataSortDescriptor> &sort);
    /// Negative when a goes before b in that order, 0 for the same path.
    static int compare(const MetadataItem &a, const MetadataItem &b,
                       const QList<MetadataSortDescriptor> &sort);

protected:
    /// Begins gathering; the results reach the main thread through
    /// deliver() or the query's own passes. The generation tells a pass of
    /// an earlier start apart.
    virtual void gather(quint64 generation);
    /// Takes a complete set of items in order from the pass of the
    /// generation, and applies the filter and the limit to it here.
    void deliver(quint64 generation, QList<MetadataItem> items);
    quint64 generation() const { return m_generation; }

private:
    enum class Pass { rebuild, update };

    void runPass(quint64 generation, Pass pass);
    void finishPass(quint64 generation, std::optional<QList<MetadataItem>> results);
    void publish(QList<MetadataItem> results);
    void apply(QList<MetadataItem> items);
    void followChanges(quint64 generation);
    void scheduleRefresh(quint64 generation);

    std::optional<QDateTime> m_contentChangedSince;
    QList<MetadataSortDescriptor> m_sort;
    QStringList m_scopes;
    ResultFilter m_filter;
    int m_limit{ 0 };
    std::optional<QString> m_recentlyUsedPath;
    int m_watchBudget{ 0 };
    bool m_started{ false };
    bool m_gathered{ false };
    bool m_passRunning{ false };
    bool m_following{ false };
    int m_disableCount{ 0 };
    quint64 m_generation{ 0 };
    std::optional<QList<MetadataItem>> m_waiting;
    QList<MetadataItem> m_results;
    /// The pass under way, or the last one.
    CancellationToken m_token;
    std::shared_ptr<ScopeIndex> m_index;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
