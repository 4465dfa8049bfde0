/*
 * Answers what is listed at the current location, choosing at each read between the Recents store
 * and the folder listing. The signal handlers only note what went stale and emit changed(); the
 * work waits until entries() is called, which for Recents compares the store's revision and the
 * query with those of the last result. generation() reads through entries() first, so its number
 * belongs to the listing a caller would get at that moment.
 */
#include "views/ListingFeed.h"

#include "BrowserState.h"
#include "DirectoryLoader.h"
#include "DirectoryWatcher.h"
#include "RecentsStore.h"
#include "SmartFolders.h"
#include "core/FileURL.h"

ListingFeed::ListingFeed(BrowserState &state, DirectoryWatcher &watcher, RecentsStore *recents,
                         SearchText search, QObject *parent)
    : QObject(parent)
    , m_state(&state)
    , m_watcher(&watcher)
    , m_recents(recents)
    , m_search(search)
{
    connect(&state, &BrowserState::currentURLChanged, this, [this] {
        m_folder.invalidate();
        // Without recorded inputs the next Recents read filters again and takes a new generation,
        // even if revision and query are the same as before.
        m_recentsInputs.reset();
        Q_EMIT changed();
    });
    connect(&state, &BrowserState::sortKeyChanged, this, &ListingFeed::changed);
    connect(&state, &BrowserState::sortAscendingChanged, this, &ListingFeed::changed);
    if (search == SearchText::filters)
        connect(&state, &BrowserState::searchTextChanged, this, &ListingFeed::changed);
    connect(&watcher, &DirectoryWatcher::tickChanged, this, &ListingFeed::changed);
    if (recents) {
        connect(recents, &RecentsStore::entriesChanged, this, [this] {
            // The revision moves at any location, while the signal is sent only when Recents is
            // what is shown.
            ++m_recentsRevision;
            if (showsRecents())
                Q_EMIT changed();
        });
    }
}

bool ListingFeed::showsRecents() const
{
    return m_recents && m_state && m_state->currentURL() == SmartFolders::recents();
}

const QList<FileEntry> &ListingFeed::entries()
{
    const QString query = m_search == SearchText::filters ? m_state->searchText() : QString();
    if (showsRecents()) {
        const std::pair<quint64, QString> inputs(m_recentsRevision, query);
        if (m_recentsInputs != inputs) {
            m_recentsEntries = filtered(m_recents->entries(), query);
            m_recentsInputs = inputs;
            ++m_recentsGeneration;
        }
        return m_recentsEntries;
    }
    return m_folder.entries({ m_state->currentURL(), query, m_state->sortKey(),
                              m_state->sortAscending(), m_watcher ? m_watcher->tick() : 0 });
}

quint64 ListingFeed::generation()
{
    // Reading first brings the counters up to date: for the first Recents listing the counter
    // becomes 1 and the result is 2^64 - 2.
    entries();
    // Two counters that never meet: Recents listings count down from the top.
    return showsRecents() ? ~m_recentsGeneration : m_folder.generation();
}

QList<FileEntry> ListingFeed::filtered(const QList<FileEntry> &entries, const QString &query)
{
    const QString prepared = DirectoryLoader::preparedFilter(query);
    if (prepared.isEmpty())
        return entries;
    QList<FileEntry> kept;
    for (const FileEntry &entry : entries) {
        if (platform::FileURL::lastPathComponent(entry.url).toLower().contains(prepared))
            kept.append(entry);
    }
    return kept;
}
