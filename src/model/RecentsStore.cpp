#include "RecentsStore.h"

#include "MetadataQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

/// The resource values that an entry is built from.
struct ResourceValues
{
    bool isDirectory{ false };
    bool isPackage{ false };
    std::optional<QDateTime> modified;
    std::optional<QDateTime> added;
    std::optional<qint64> fileSize;
    std::optional<QString> typeDescription;
};

std::optional<ResourceValues> readResourceValues(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    ResourceValues values;
    values.isDirectory = info.isDir();
    values.isPackage = values.isDirectory && RecentsStore::isPackage(path);
    if (const auto modified = info.lastModified(); modified.isValid())
        values.modified = modified.toUTC();
    // The status-change time is the closest this file system keeps to the
    // date an item was added to its folder.
    if (const auto changed = info.metadataChangeTime(); changed.isValid())
        values.added = changed.toUTC();
    if (info.isFile())
        values.fileSize = info.size();
    static const QMimeDatabase mimeDatabase;
    const auto type = mimeDatabase.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (type.isValid())
        values.typeDescription = type.comment();
    return values;
}

} // namespace

RecentsStore::RecentsStore(std::unique_ptr<platform::MetadataQuery> query, QObject *parent)
    : QObject(parent)
    , m_query(std::move(query))
{
    using Attribute = platform::MetadataSortDescriptor::Attribute;
    // The date is fixed at creation and not moved forward during the run.
    m_query->setContentChangedSince(QDateTime::currentDateTimeUtc().addSecs(-lookBackSeconds));
    m_query->setSortDescriptors(
            { { Attribute::lastUsedDate, false }, { Attribute::contentChangeDate, false } });
    m_query->setSearchScopes({ platform::MetadataQuery::userHomeScope() });

    auto &center = platform::NotificationCenter::defaultCenter();
    auto fromQuery = [this](const platform::Notification &notification) {
        return notification.object.value<QObject *>() == m_query.get();
    };
    m_gatheredToken = center.addObserver(
            platform::MetadataQuery::didFinishGatheringNotification,
            [this, fromQuery](const platform::Notification &notification) {
                if (fromQuery(notification))
                    queryGathered();
            },
            this);
    m_updatedToken = center.addObserver(
            platform::MetadataQuery::didUpdateNotification,
            [this, fromQuery](const platform::Notification &notification) {
                if (fromQuery(notification))
                    queryUpdated();
            },
            this);
}

RecentsStore::~RecentsStore() = default;

RecentsStore &RecentsStore::shared()
{
    static auto *store = new RecentsStore(std::make_unique<platform::MetadataQuery>());
    return *store;
}

const QStringList &RecentsStore::packageExtensions()
{
    // Folder kinds that the platform the favorites come from shows as single
    // items, plus those that Linux desktops treat alike.
    static const QStringList extensions{
        QStringLiteral("app"),    QStringLiteral("bundle"), QStringLiteral("framework"),
        QStringLiteral("plugin"), QStringLiteral("kext"),   QStringLiteral("pkg"),
        QStringLiteral("mpkg"),   QStringLiteral("rtfd"),   QStringLiteral("AppDir"),
    };
    return extensions;
}

bool RecentsStore::isPackage(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    const QString suffix = info.suffix();
    return !suffix.isEmpty() && !info.completeBaseName().isEmpty()
           && packageExtensions().contains(suffix, Qt::CaseInsensitive);
}

void RecentsStore::start()
{
    if (m_isActive)
        return;
    setActive(true);
    m_query->start();
}

void RecentsStore::setEntries(const QList<FileEntry> &entries)
{
    m_entries = entries;
    Q_EMIT entriesChanged(m_entries);
}

void RecentsStore::setActive(bool active)
{
    m_isActive = active;
    Q_EMIT isActiveChanged(m_isActive);
}

void RecentsStore::queryGathered()
{
    m_query->disableUpdates();
    publishResults();
    m_query->enableUpdates();
}

void RecentsStore::queryUpdated()
{
    m_query->disableUpdates();
    publishResults();
    m_query->enableUpdates();
}

void RecentsStore::publishResults()
{
    const QString libraryPrefix = QDir::homePath() + QStringLiteral("/Library/");
    QList<FileEntry> entries;
    for (const auto &item : m_query->results()) {
        if (entries.size() >= resultLimit)
            break;
        const QString &path = item.path;
        if (path.isEmpty())
            continue;
        if (path.startsWith(libraryPrefix) || path.contains(QStringLiteral("/.Trash/"))
            || QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
            continue;
        const auto values = readResourceValues(path);
        if (values && values->isDirectory && !values->isPackage)
            continue;

        FileEntry entry;
        const bool isDirectory = values && values->isDirectory;
        QString urlPath = path;
        if (isDirectory && !urlPath.endsWith(QLatin1Char('/')))
            urlPath += QLatin1Char('/');
        entry.url = QUrl::fromLocalFile(urlPath);
        entry.isDirectory = isDirectory;
        if (values) {
            entry.modified = values->modified;
            entry.added = values->added;
            entry.kind = values->typeDescription;
        }
        entry.size = values && values->fileSize ? *values->fileSize : 0;
        entries.append(std::move(entry));
    }
    setEntries(entries);
}
