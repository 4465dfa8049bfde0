/*
 * Turns a live metadata query over the home folder into a list of file entries. The constructor
 * configures the query and listens for its gathered and updated notifications, but nothing runs
 * until start(). Either notification leads to publishResults(), which rebuilds the whole list and
 * has setEntries() announce it. Filtering happens earlier, in acceptResult(), which also stores in
 * the item the resource values that publishing reads later.
 */
#include "RecentsStore.h"

#include "core/MainQueue.h"
#include "core/MainThread.h"
#include "core/SharedInstance.h"
#include "files/FileSystem.h"
#include "search/MetadataQuery.h"

#include <QDir>
#include <QFileInfo>

RecentsStore::RecentsStore(std::unique_ptr<platform::MetadataQuery> query, QObject *parent)
    : QObject(parent)
    , m_query(std::move(query))
{
    using Attribute = platform::MetadataSortDescriptor::Attribute;
    // The date is fixed at creation and not moved forward during the run.
    m_query->setContentChangedSince(platform::MainQueue::currentDate().addSecs(-lookBackSeconds));
    // Most recently used first; the change date decides where the last-used dates do not.
    m_query->setSortDescriptors(
            { { Attribute::lastUsedDate, false }, { Attribute::contentChangeDate, false } });
    m_query->setSearchScopes({ platform::MetadataQuery::userHomeScope() });
    m_query->setResultFilter(&RecentsStore::acceptResult);
    m_query->setResultLimit(resultLimit);

    auto &center = platform::NotificationCenter::defaultCenter();
    // The center is shared, so notifications from other queries can arrive here too; comparing the
    // sender keeps them from republishing this list.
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

// Defined here, where MetadataQuery is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
RecentsStore::~RecentsStore() = default;

RecentsStore &RecentsStore::shared()
{
    return platform::SharedInstance<RecentsStore>::get(
            [] { return new RecentsStore(std::make_unique<platform::MetadataQuery>()); });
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
    // A name needs text before the suffix: `Foo.app` is a package, a folder named just `.app` is
    // not. Case is ignored, so `Foo.APP` counts too.
    return !suffix.isEmpty() && !info.completeBaseName().isEmpty()
           && packageExtensions().contains(suffix, Qt::CaseInsensitive);
}

void RecentsStore::start()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (m_isActive)
        return;
    // Set before the query starts, so a slot that calls start() again from isActiveChanged returns
    // at once.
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
    // Updates are held off so that the results stay put while they are read. Directly connected
    // slots of entriesChanged run inside this bracket too.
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

bool RecentsStore::acceptResult(platform::MetadataItem &item)
{
    const QString &path = item.path;
    if (path.isEmpty())
        return false;
    // The closing slash limits the match to what lies inside the folder: `~/Library/a` is dropped,
    // `~/Library2/a` is not.
    const QString libraryPrefix = QDir::homePath() + QStringLiteral("/Library/");
    if (path.startsWith(libraryPrefix) || path.contains(QStringLiteral("/.Trash/"))
        || QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        return false;
    // Read after the path tests, so that a path they reject costs no disk access. An item whose
    // values cannot be read stays listed.
    item.resourceValues
            = platform::FileSystem::resourceValues(QUrl::fromLocalFile(path)).toOptional();
    // Plain folders are left out; packages stay, as single items.
    return !(item.resourceValues && item.resourceValues->isDirectory && !isPackage(path));
}

void RecentsStore::publishResults()
{
    QList<FileEntry> entries;
    for (const auto &item : m_query->results()) {
        if (entries.size() >= resultLimit)
            break;
        const QString &path = item.path;
        const auto &values = item.resourceValues;
        // An item without values is treated as a file: no added slash, no dates, size 0.
        const bool isDirectory = values && values->isDirectory;

        FileEntry entry;
        // Packages are folders on disk and carry a folder URL's slash.
        entry.url = isDirectory && !path.endsWith(QLatin1Char('/'))
                            ? QUrl::fromLocalFile(path + QLatin1Char('/'))
                            : QUrl::fromLocalFile(path);
        entry.isDirectory = isDirectory;
        entry.size = 0;
        if (values) {
            entry.modified = values->contentModificationDate;
            entry.added = values->addedToDirectoryDate;
            // The total size wins over the plain file size; 0 is used when neither is known.
            entry.size = values->totalFileSize.value_or(values->fileSize.value_or(0));
            entry.kind = values->localizedTypeDescription;
        }
        entries.append(std::move(entry));
    }
    setEntries(entries);
}
