#pragma once

#include "FileEntry.h"
#include "core/NotificationCenter.h"

#include <QList>
#include <QObject>

#include <memory>

namespace platform {
class MetadataQuery;
struct MetadataItem;
} // namespace platform

/// The Recents location's contents: a live metadata query over the home
/// folder for items changed within the last year, most recently used first,
/// republished as at most 100 entries whenever the query finishes gathering
/// or reports an update. Once started the query runs for the rest of the run.
/// The query filters its results and reads their resource values on its
/// worker thread, so publishing touches no disk.
class RecentsStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int resultLimit = 100;
    /// How far back the query looks, from the store's creation: 365 days.
    static constexpr qint64 lookBackSeconds = 31'536'000;

    /// A store over the given query, which it configures here and owns.
    explicit RecentsStore(std::unique_ptr<platform::MetadataQuery> query,
                          QObject *parent = nullptr);
    ~RecentsStore() override;

    /// The process-wide store over the home folder.
    static RecentsStore &shared();

    const QList<FileEntry> &entries() const { return m_entries; }
    bool isActive() const { return m_isActive; }
    platform::MetadataQuery &query() const { return *m_query; }

    /// Starts the query the first time; later calls do nothing.
    void start();

    /// Whether a folder counts as a package: one item to the user, as an
    /// application bundle is, though a folder on disk. Here that is a folder
    /// whose name ends in one of packageExtensions().
    static bool isPackage(const QString &path);
    static const QStringList &packageExtensions();

    /// Whether a result of the query is listed: not in the home folder's
    /// Library, not in a Trash, not a dot name, not a plain folder. Reads
    /// the item's resource values into it. Safe on any thread.
    static bool acceptResult(platform::MetadataItem &item);

Q_SIGNALS:
    void entriesChanged(const QList<FileEntry> &entries);
    void isActiveChanged(bool isActive);

private:
    void setEntries(const QList<FileEntry> &entries);
    void setActive(bool active);
    void queryGathered();
    void queryUpdated();
    void publishResults();

    QList<FileEntry> m_entries;
    bool m_isActive{ false };
    std::unique_ptr<platform::MetadataQuery> m_query;
    platform::ObserverToken m_gatheredToken;
    platform::ObserverToken m_updatedToken;
};
