#pragma once

#include "core/MainQueue.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace platform {

/// One result of a metadata query.
struct MetadataItem
{
    QString path;
    /// When the item was last opened, from the desktop's recently-used list.
    std::optional<QDateTime> lastUsedDate;
    /// When the item's contents last changed.
    std::optional<QDateTime> contentChangeDate;

    bool operator==(const MetadataItem &) const = default;
};

struct MetadataSortDescriptor
{
    enum class Attribute { lastUsedDate, contentChangeDate };

    Attribute attribute{ Attribute::lastUsedDate };
    bool ascending{ false };
};

/// A live query over folders for items whose contents changed since a date,
/// in a chosen order: the desktop search of the other platform, done here by
/// crawling the scopes on a worker thread. Last-used dates come from the
/// desktop's recently-used list, change dates from the file system.
///
/// Results arrive on the main thread. The first complete set is announced
/// with didFinishGatheringNotification; afterwards the scopes are crawled
/// again every refreshInterval and a changed set is announced with
/// didUpdateNotification. Both are posted on the default notification center
/// with the query (a QObject pointer) as their object. While updates are
/// disabled, results stay as they are and a new set waits until updates are
/// enabled again.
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
    static constexpr Duration refreshInterval{ 60'000 };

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

    /// Starts gathering; false when the query already runs.
    bool start();
    void stop();
    bool isStarted() const { return m_started; }

    void disableUpdates();
    void enableUpdates();

    const QList<MetadataItem> &results() const { return m_results; }

    /// Orders items by the descriptors; ties keep the path order.
    static void sort(QList<MetadataItem> &items, const QList<MetadataSortDescriptor> &sort);

protected:
    /// Begins one pass over the scopes; its outcome goes to deliver() on the
    /// main thread. The generation tells a pass of an earlier start apart.
    virtual void gather(quint64 generation);
    /// Takes a complete set of results from the pass of the generation.
    void deliver(quint64 generation, QList<MetadataItem> items);
    quint64 generation() const { return m_generation; }

private:
    void apply(QList<MetadataItem> items);
    void scheduleRefresh();

    std::optional<QDateTime> m_contentChangedSince;
    QList<MetadataSortDescriptor> m_sort;
    QStringList m_scopes;
    bool m_started{ false };
    bool m_gathered{ false };
    bool m_passRunning{ false };
    int m_disableCount{ 0 };
    quint64 m_generation{ 0 };
    std::optional<QList<MetadataItem>> m_waiting;
    QList<MetadataItem> m_results;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace platform
