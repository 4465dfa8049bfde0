#include "search/MetadataQuery.h"

#include "core/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

const QString MetadataQuery::didFinishGatheringNotification
        = QStringLiteral("MetadataQueryDidFinishGathering");
const QString MetadataQuery::didUpdateNotification = QStringLiteral("MetadataQueryDidUpdate");

namespace {

// A recently-used list is a few hundred kilobytes; anything far larger is not
// one, and is not read whole into memory.
constexpr qint64 maximumRecentlyUsedSize = 64 * 1024 * 1024;
// Folders nested deeper than this are not walked; it bounds the walk's
// stack, not any real home folder.
constexpr int maximumDepth = 256;

struct Pass
{
    QStringList scopes;
    std::optional<QDateTime> since;
    QList<MetadataSortDescriptor> sort;
    QString recentlyUsedPath;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

QString recentlyUsedPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/recently-used.xbel");
}

std::optional<QDateTime> laterOf(const std::optional<QDateTime> &a, const QDateTime &b)
{
    if (!b.isValid())
        return a;
    if (!a || *a < b)
        return b;
    return a;
}

/// Last-used dates by path from an XBEL recently-used list: the later of each
/// bookmark's modified and visited times.
QHash<QString, QDateTime> readRecentlyUsed(const QString &path)
{
    QHash<QString, QDateTime> dates;
    QFile file(path);
    if (file.size() > maximumRecentlyUsedSize || !file.open(QIODevice::ReadOnly))
        return dates;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"bookmark")
            continue;
        const auto attributes = xml.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        std::optional<QDateTime> used;
        for (auto name : { QLatin1String("modified"), QLatin1String("visited") }) {
            used = laterOf(used, QDateTime::fromString(attributes.value(name).toString(),
                                                       Qt::ISODateWithMs));
        }
        if (!used)
            continue;
        const QString key = QDir::cleanPath(url.toLocalFile());
        dates[key] = laterOf(dates.value(key), *used)->toUTC();
    }
    return dates;
}

QDateTime changeDate(const struct stat &status)
{
    return QDateTime::fromMSecsSinceEpoch(
            qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
}

/// Walks one scope with one directory read and one status call per entry;
/// names stay bytes until an entry turns out to be a result.
void crawlScope(const Pass &pass, const QString &scope, const QHash<QString, QDateTime> &lastUsed,
                QList<MetadataItem> &items)
{
    const qint64 since
            = pass.since ? pass.since->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    QList<std::pair<QByteArray, int>> folders{ { QFile::encodeName(QDir::cleanPath(scope)), 0 } };
    while (!folders.isEmpty()) {
        const auto [folder, depth] = folders.takeLast();
        DIR *stream = ::opendir(folder.constData());
        if (!stream)
            continue;
        const int descriptor = ::dirfd(stream);
        while (const dirent *entry = ::readdir(stream)) {
            if (pass.cancelled->load())
                break;
            // Dot names are hidden, and "." and ".." are among them.
            if (entry->d_name[0] == '.')
                continue;
            struct stat status
            {};
            if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
                || S_ISLNK(status.st_mode))
                continue;
            QByteArray path = folder;
            if (!path.endsWith('/'))
                path += '/';
            path += entry->d_name;
            if (S_ISDIR(status.st_mode) && depth < maximumDepth)
                folders.append({ path, depth + 1 });
            const QDateTime changed = changeDate(status);
            if (changed.toMSecsSinceEpoch() < since)
                continue;
            MetadataItem item{ QFile::decodeName(path), std::nullopt, changed };
            if (const auto used = lastUsed.constFind(item.path); used != lastUsed.cend())
                item.lastUsedDate = *used;
            items.append(std::move(item));
        }
        ::closedir(stream);
    }
}

QList<MetadataItem> crawl(const Pass &pass)
{
    const auto lastUsed = readRecentlyUsed(pass.recentlyUsedPath);
    QList<MetadataItem> items;
    for (const QString &scope : pass.scopes) {
        crawlScope(pass, scope, lastUsed, items);
        if (pass.cancelled->load())
            return {};
    }
    MetadataQuery::sort(items, pass.sort);
    return items;
}

// An absent date orders before every date, as a missing value does in the
// other platform's sorting.
int compareDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return int(a.has_value()) - int(b.has_value());
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

} // namespace

MetadataQuery::MetadataQuery(QObject *parent)
    : QObject(parent)
{
    // The thread pool waits for its tasks when the process ends; a crawl of
    // a large home should not hold up quitting.
    if (auto *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_cancelled)
                m_cancelled->store(true);
        });
    }
}

MetadataQuery::~MetadataQuery()
{
    if (m_cancelled)
        m_cancelled->store(true);
}

QString MetadataQuery::userHomeScope()
{
    return QDir::homePath();
}

void MetadataQuery::sort(QList<MetadataItem> &items, const QList<MetadataSortDescriptor> &sort)
{
    std::stable_sort(items.begin(), items.end(), [&](const MetadataItem &a, const MetadataItem &b) {
        for (const auto &descriptor : sort) {
            const bool lastUsed
                    = descriptor.attribute == MetadataSortDescriptor::Attribute::lastUsedDate;
            int order = lastUsed ? compareDates(a.lastUsedDate, b.lastUsedDate)
                                 : compareDates(a.contentChangeDate, b.contentChangeDate);
            if (!descriptor.ascending)
                order = -order;
            if (order != 0)
                return order < 0;
        }
        return a.path < b.path;
    });
}

bool MetadataQuery::start()
{
    if (m_started)
        return false;
    m_started = true;
    m_gathered = false;
    ++m_generation;
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_passRunning = true;
    gather(m_generation);
    return true;
}

void MetadataQuery::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_passRunning = false;
    m_waiting.reset();
    ++m_generation;
    m_cancelled->store(true);
}

void MetadataQuery::disableUpdates()
{
    ++m_disableCount;
}

void MetadataQuery::enableUpdates()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_waiting) {
        auto items = std::move(*m_waiting);
        m_waiting.reset();
        apply(std::move(items));
    }
}

void MetadataQuery::gather(quint64 generation)
{
    Pass pass{ m_scopes, m_contentChangedSince, m_sort, recentlyUsedPath(), m_cancelled };
    QThreadPool::globalInstance()->start([pass, generation, self = QPointer(this)] {
        auto items = crawl(pass);
        if (pass.cancelled->load())
            return;
        MainQueue::async([self, generation, items = std::move(items)]() mutable {
            if (self)
                self->deliver(generation, std::move(items));
        });
    });
}

void MetadataQuery::deliver(quint64 generation, QList<MetadataItem> items)
{
    if (!m_started || generation != m_generation)
        return;
    m_passRunning = false;
    if (m_disableCount > 0)
        m_waiting = std::move(items);
    else
        apply(std::move(items));
    scheduleRefresh();
}

void MetadataQuery::apply(QList<MetadataItem> items)
{
    const QVariant object = QVariant::fromValue(static_cast<QObject *>(this));
    if (!m_gathered) {
        m_gathered = true;
        m_results = std::move(items);
        NotificationCenter::defaultCenter().post(didFinishGatheringNotification, object);
    } else if (items != m_results) {
        m_results = std::move(items);
        NotificationCenter::defaultCenter().post(didUpdateNotification, object);
    }
}

void MetadataQuery::scheduleRefresh()
{
    MainQueue::asyncAfter(refreshInterval, [self = QPointer(this), generation = m_generation] {
        if (!self || !self->m_started || generation != self->m_generation || self->m_passRunning)
            return;
        self->m_passRunning = true;
        self->gather(generation);
    });
}

} // namespace platform
