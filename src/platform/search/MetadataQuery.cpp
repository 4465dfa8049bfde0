/*
 * Runs the query as passes on a worker thread and publishes ordered result sets on the main
 * thread. start() opens a new generation and gathers; runPass() lets the index rebuild or update,
 * and finishPass() publishes the set, then either re-arms the notifier or schedules another
 * rebuild. Deferred steps carry the generation they were made for, so whatever outlives a stop()
 * is dropped when it arrives. publish() holds a set back while updates are disabled, and apply()
 * stores and announces it.
 */
#include "search/MetadataQuery.h"

#include "core/MainThread.h"
#include "core/NotificationCenter.h"
#include "search/RecentlyUsedList.h"
#include "search/ScopeIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>

namespace platform {

const QString MetadataQuery::didFinishGatheringNotification
        = QStringLiteral("MetadataQueryDidFinishGathering");
const QString MetadataQuery::didUpdateNotification = QStringLiteral("MetadataQueryDidUpdate");

namespace {

// Two absent values are equal, an absent and a present one are not. A field not compared here can
// change without apply() announcing an update.
bool sameValues(const std::optional<ResourceValues> &a, const std::optional<ResourceValues> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->isDirectory == b->isDirectory && a->isHidden == b->isHidden
           && a->localizedName == b->localizedName
           && a->contentModificationDate == b->contentModificationDate
           && a->addedToDirectoryDate == b->addedToDirectoryDate
           && a->totalFileSize == b->totalFileSize && a->fileSize == b->fileSize
           && a->localizedTypeDescription == b->localizedTypeDescription;
}

// An absent date orders before every date, as a missing value does in the
// other platform's sorting.
int compareDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // With only b present this gives 0 - 1 = -1, so a goes first; with both absent it gives 0.
    if (!a || !b)
        return int(a.has_value()) - int(b.has_value());
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

} // namespace

bool MetadataItem::operator==(const MetadataItem &other) const
{
    return path == other.path && lastUsedDate == other.lastUsedDate
           && contentChangeDate == other.contentChangeDate
           && sameValues(resourceValues, other.resourceValues);
}

MetadataQuery::MetadataQuery(QObject *parent)
    : QObject(parent)
{
    // A crawl of a large home should not hold up quitting.
    if (auto *app = QCoreApplication::instance()) {
        // m_token is read when the signal arrives, so it is the latest pass that gets cancelled.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_token.cancel(); });
    }
}

MetadataQuery::~MetadataQuery()
{
    m_token.cancel();
}

QString MetadataQuery::userHomeScope()
{
    return QDir::homePath();
}

int MetadataQuery::compare(const MetadataItem &a, const MetadataItem &b,
                           const QList<MetadataSortDescriptor> &sort)
{
    for (const auto &descriptor : sort) {
        const bool lastUsed
                = descriptor.attribute == MetadataSortDescriptor::Attribute::lastUsedDate;
        int order = lastUsed ? compareDates(a.lastUsedDate, b.lastUsedDate)
                             : compareDates(a.contentChangeDate, b.contentChangeDate);
        // Negating also moves the absent dates: first when ascending, last when descending.
        if (!descriptor.ascending)
            order = -order;
        if (order != 0)
            return order;
    }
    // The path breaks ties, ascending whatever the descriptors say, so different paths never
    // compare equal and the order is the same from pass to pass.
    return a.path < b.path ? -1 : (b.path < a.path ? 1 : 0);
}

void MetadataQuery::sort(QList<MetadataItem> &items, const QList<MetadataSortDescriptor> &sort)
{
    std::stable_sort(items.begin(), items.end(), [&](const MetadataItem &a, const MetadataItem &b) {
        return compare(a, b, sort) < 0;
    });
}

bool MetadataQuery::start()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (m_started)
        return false;
    m_started = true;
    // Makes apply() announce the next set as a finished gathering, even if it equals the results
    // kept from an earlier run.
    m_gathered = false;
    ++m_generation;
    gather(m_generation);
    return true;
}

// Ends the run but leaves m_results readable.
void MetadataQuery::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Has to be cleared here: finishPass() returns early for an old generation, and a flag left
    // set would make runPass() refuse the first pass of the next start().
    m_passRunning = false;
    m_waiting.reset();
    ++m_generation;
    m_token.cancel();
    // The notifier goes before the index, whose descriptor it watches.
    m_notifier.reset();
    m_index.reset();
}

void MetadataQuery::disableUpdates()
{
    ++m_disableCount;
}

void MetadataQuery::enableUpdates()
{
    // An enable without a matching disable is ignored, so the count stays at 0 or above. Calls
    // nest: two disables need two enables.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_waiting) {
        // m_waiting is emptied before apply() announces the set, so a set stored there from then
        // on is not wiped.
        auto items = std::move(*m_waiting);
        m_waiting.reset();
        apply(std::move(items));
    }
}

void MetadataQuery::gather(quint64 generation)
{
    ScopeIndex::Configuration configuration;
    // The index gets copies of the settings, so a setter called during a run reaches it only with
    // the next gathering.
    configuration.scopes = m_scopes;
    configuration.since = m_contentChangedSince;
    configuration.sort = m_sort;
    configuration.recentlyUsedPath = m_recentlyUsedPath.value_or(RecentlyUsedList::defaultPath());
    configuration.filter = m_filter;
    configuration.limit = m_limit;
    configuration.watchBudget = m_watchBudget;
    m_index = std::make_shared<ScopeIndex>(std::move(configuration));
    m_notifier.reset();
    if (m_index->descriptor() >= 0) {
        m_notifier
                = std::make_unique<QSocketNotifier>(m_index->descriptor(), QSocketNotifier::Read);
        // Off during the first crawl; finishPass() turns it on once the index reports that it
        // follows changes.
        m_notifier->setEnabled(false);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this, generation] {
            // The events are read on the worker; until then they would only
            // wake the main thread again.
            m_notifier->setEnabled(false);
            // The query may be gone or restarted when the wait ends: the QPointer covers the first
            // case, the generation test in runPass() the second.
            MainQueue::asyncAfter(updateLatency, [self = QPointer(this), generation] {
                if (self)
                    self->runPass(generation, Pass::update);
            });
        });
    }
    runPass(generation, Pass::rebuild);
}

void MetadataQuery::runPass(quint64 generation, Pass pass)
{
    // A request during a running pass is dropped, not queued; finishPass() arranges for what comes
    // next.
    if (!m_started || generation != m_generation || m_passRunning || !m_index)
        return;
    m_passRunning = true;
    // The worker shares ownership of the index, so stop() or a restart can let go of m_index while
    // a pass still uses it.
    m_token = BackgroundWork::run<std::optional<QList<MetadataItem>>>(
            this,
            [index = m_index, pass](const CancellationToken &token) {
                return pass == Pass::rebuild ? index->rebuild(token) : index->update(token);
            },
            [this, generation](std::optional<QList<MetadataItem>> results) {
                finishPass(generation, std::move(results));
            });
}

void MetadataQuery::finishPass(quint64 generation, std::optional<QList<MetadataItem>> results)
{
    if (!m_started || generation != m_generation)
        return;
    m_passRunning = false;
    m_following = m_index && m_index->isFollowingChanges();
    // A pass without a value leaves the results as they are, but the next one is still arranged
    // below.
    if (results)
        publish(std::move(*results));
    // One of the two must follow each pass, or the query would fall silent. Changes are waited for
    // only when the index follows them and there is a notifier.
    if (m_following && m_notifier)
        m_notifier->setEnabled(true);
    else
        scheduleRefresh(generation);
}

void MetadataQuery::deliver(quint64 generation, QList<MetadataItem> items)
{
    if (!m_started || generation != m_generation)
        return;
    m_passRunning = false;
    QList<MetadataItem> results;
    for (auto &item : items) {
        // Tested before the filter, which is thus spared once the limit is reached: with a limit
        // of 2 and items 2 and 3 accepted, item 4 is never filtered.
        if (m_limit > 0 && results.size() >= m_limit)
            break;
        if (!m_filter || m_filter(item))
            results.append(std::move(item));
    }
    publish(std::move(results));
}

void MetadataQuery::publish(QList<MetadataItem> results)
{
    // A newer set replaces a waiting one, so enabling updates announces only the latest.
    if (m_disableCount > 0)
        m_waiting = std::move(results);
    else
        apply(std::move(results));
}

void MetadataQuery::apply(QList<MetadataItem> items)
{
    const QVariant object = QVariant::fromValue(static_cast<QObject *>(this));
    // The first set is announced even when it is empty, since observers wait for the end of
    // gathering; later sets only when they differ.
    if (!m_gathered) {
        m_gathered = true;
        m_results = std::move(items);
        NotificationCenter::defaultCenter().post(didFinishGatheringNotification, object);
    } else if (items != m_results) {
        m_results = std::move(items);
        NotificationCenter::defaultCenter().post(didUpdateNotification, object);
    }
}

void MetadataQuery::scheduleRefresh(quint64 generation)
{
    // The wait starts when a pass has ended, so slow crawls do not pile up.
    MainQueue::asyncAfter(refreshInterval, [self = QPointer(this), generation] {
        if (self)
            self->runPass(generation, Pass::rebuild);
    });
}

} // namespace platform
