#pragma once

#include "FileEntry.h"
#include "views/FolderListing.h"

#include <QObject>
#include <QPointer>

class BrowserState;
class DirectoryWatcher;
class RecentsStore;

/// What the browser lists at its current location, for the views that show
/// it and for the item count: the current folder with the search text,
/// sort key and direction, listed again when the watcher's counter moves;
/// or, at the Recents location, the Recents entries in the store's order,
/// kept to those whose names contain the search text. Read lazily: nothing
/// is listed until someone asks, and nothing twice for the same inputs.
class ListingFeed : public QObject
{
    Q_OBJECT

public:
    enum class SearchText {
        /// The search text narrows the listing (the full browser).
        filters,
        /// The listing ignores it (the mini browser).
        ignored,
    };

    /// Without a Recents store, the Recents location lists as a folder
    /// would: empty.
    ListingFeed(BrowserState &state, DirectoryWatcher &watcher, RecentsStore *recents = nullptr,
                SearchText search = SearchText::filters, QObject *parent = nullptr);

    BrowserState &state() const { return *m_state; }

    /// The listing for the stores' current values.
    const QList<FileEntry> &entries();
    /// Changes whenever entries() gives a new listing.
    quint64 generation();

    /// The Recents rule: the entries whose last path component contains the
    /// query (trimmed of spaces and tabs, any letter case), in their order;
    /// all of them for an empty query.
    static QList<FileEntry> filtered(const QList<FileEntry> &entries, const QString &query);

Q_SIGNALS:
    /// Something the listing depends on changed; the next read lists anew.
    void changed();

private:
    bool showsRecents() const;

    QPointer<BrowserState> m_state;
    QPointer<DirectoryWatcher> m_watcher;
    QPointer<RecentsStore> m_recents;
    SearchText m_search;
    FolderListing m_folder;
    /// The Recents listing and what it was made from.
    QList<FileEntry> m_recentsEntries;
    std::optional<std::pair<quint64, QString>> m_recentsInputs;
    quint64 m_recentsRevision{ 0 };
    quint64 m_recentsGeneration{ 0 };
};
