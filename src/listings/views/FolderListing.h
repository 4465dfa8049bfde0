#pragma once

#include "FileEntry.h"
#include "SortKey.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// A folder's listing as a view shows it. The folder is listed again only
/// when something the listing depends on changed since the last listing:
/// the folder, the filter, the sort key and direction, or the change counter
/// of the folder's watcher. Two reads with the same inputs list once.
class FolderListing
{
public:
    struct Inputs
    {
        QUrl folder;
        QString filter;
        SortKey sortKey{ SortKey::name };
        bool ascending{ true };
        qint64 tick{ 0 };
        bool operator==(const Inputs &) const = default;
    };

    const QList<FileEntry> &entries(const Inputs &inputs);

    /// The next read lists the folder even when the inputs are the same:
    /// for a view that left the folder and came back, since whatever
    /// happened in the folder meanwhile was not counted.
    void invalidate() { m_inputs.reset(); }

    /// Changes whenever a new listing was made.
    quint64 generation() const { return m_generation; }

    /// How many times any listing has listed a folder in this process.
    static quint64 totalListings();

    /// Lets go of a listing. When this was its last holder, a long listing's
    /// items are freed on a worker: freeing ten thousand of them takes over a
    /// millisecond, and an old listing is let go just when its successor is
    /// about to be painted. Main thread only.
    static void release(QList<FileEntry> &entries);

private:
    std::optional<Inputs> m_inputs;
    QList<FileEntry> m_entries;
    quint64 m_generation{ 0 };
};
