/*
 * Keeps a sorted, size-bounded set of recently changed files and folders and turns it into query
 * results. A rebuild crawls the scopes and passes entries that are recent enough to consider(),
 * which stores them in m_items and ranks them in m_order; results() then walks that order through
 * the filter. An update turns watcher events into a set of paths, reads their status again through
 * refresh(), and falls back to a rebuild when events were lost, watches ran out or too few kept
 * items pass. m_order points into m_items, so both must change together.
 */
#include "search/ScopeIndex.h"

#include "search/RecentlyUsedList.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// Folders nested deeper than this are not walked; it bounds the walk's
// stack, not any real home folder.
constexpr int maximumDepth = 256;

QByteArray parentOf(const QByteArray &path)
{
    const auto slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const char *name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

// An explicit count wins, then no limit means no bound. Otherwise a limit of 20 asks for 200 and
// is raised to 1000, while a limit of 500 gives 5000.
std::size_t initialCapacity(const ScopeIndex::Configuration &configuration)
{
    if (configuration.kept > 0)
        return std::size_t(configuration.kept);
    if (configuration.limit <= 0)
        return std::numeric_limits<std::size_t>::max();
    return std::size_t(
            std::max(ScopeIndex::minimumKept, configuration.limit * ScopeIndex::keptPerResult));
}

} // namespace

// Nanoseconds count forward from the second even before the epoch: -1 s and 500,000,000 ns give
// -1000 + 500 = -500. Overflow in either step gives none.
std::optional<qint64> ScopeIndex::milliseconds(qint64 seconds, long nanoseconds)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(seconds, qint64(1000), &result)
        || __builtin_add_overflow(result, qint64(nanoseconds / 1'000'000), &result))
        return std::nullopt;
    return result;
}

// The set takes entries that compare as 0 for the same one and finds them by comparing, so the
// fields sorted on must not change while an entry is in it.
bool ScopeIndex::Order::operator()(const Entry *a, const Entry *b) const
{
    return MetadataQuery::compare(a->item, b->item, index->m_configuration.sort) < 0;
}

ScopeIndex::ScopeIndex(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_watcher(m_configuration.watchBudget)
{
    m_since = m_configuration.since ? m_configuration.since->toMSecsSinceEpoch()
                                    : std::numeric_limits<qint64>::min();
    m_capacity = initialCapacity(m_configuration);
    for (const auto &scope : std::as_const(m_configuration.scopes))
        m_scopes.append(QFile::encodeName(QDir::cleanPath(scope)));
    if (!m_configuration.recentlyUsedPath.isEmpty()) {
        m_recentlyUsedPath = QFile::encodeName(QDir::cleanPath(m_configuration.recentlyUsedPath));
        m_recentlyUsedFolder = parentOf(m_recentlyUsedPath);
    }
    m_following = m_watcher.descriptor() >= 0;
}

int ScopeIndex::descriptor() const
{
    return m_following ? m_watcher.descriptor() : -1;
}

void ScopeIndex::clear()
{
    m_order.clear();
    m_items.clear();
    m_truncated = false;
    m_watcher.unwatchAll();
}

void ScopeIndex::stopFollowing()
{
    m_following = false;
    m_watcher.unwatchAll();
}

// The raised capacity lasts for later rebuilds: 1000 kept items with too few passing make the next
// round keep 2000. A cancelled crawl also gives none, like unchanged results.
std::optional<QList<MetadataItem>> ScopeIndex::rebuild(const CancellationToken &token)
{
    while (true) {
        clear();
        // The folder is watched, not the file, so that a list replaced by a rename is noticed too;
        // watching comes before the read so that a change in between is reported.
        if (m_following && !m_recentlyUsedFolder.isEmpty())
            m_watcher.watch(m_recentlyUsedFolder);
        m_lastUsed = RecentlyUsedList::read(m_configuration.recentlyUsedPath)
                             .valueOr(QHash<QString, QDateTime>());
        for (const auto &scope : std::as_const(m_scopes)) {
            crawl(scope, 0, token);
            if (token.isCancelled())
                return std::nullopt;
        }
        auto [results, complete] = this->results();
        if (complete)
            return changedResults(std::move(results));
        // Too many of the first items were refused: keep more of them.
        m_capacity = m_items.size() * 2;
    }
}

void ScopeIndex::crawl(const QByteArray &root, int rootDepth, const CancellationToken &token)
{
    // A stack in place of recursion; it carries depths so that folders below an added one are
    // still counted from the scope.
    QList<std::pair<QByteArray, int>> folders{ { root, rootDepth } };
    while (!folders.isEmpty() && !token.isCancelled()) {
        const auto [folder, depth] = folders.takeLast();
        // Watching before reading: an entry made in between is reported.
        if (m_following && m_watcher.watch(folder) == TreeWatcher::WatchResult::exhausted)
            stopFollowing();
        DIR *stream = ::opendir(folder.constData());
        if (!stream)
            continue;
        // The descriptor belongs to the stream, and closedir() closes it.
        const int descriptor = ::dirfd(stream);
        while (const dirent *entry = ::readdir(stream)) {
            if (token.isCancelled())
                break;
            // Dot names are hidden, and "." and ".." are among them.
            if (entry->d_name[0] == '.')
                continue;
            struct stat status
            {};
            if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
                || S_ISLNK(status.st_mode))
                continue;
            QByteArray path = joined(folder, entry->d_name);
            if (S_ISDIR(status.st_mode) && depth < maximumDepth)
                folders.append({ path, depth + 1 });
            const auto changed = milliseconds(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
            if (changed && *changed >= m_since)
                consider(std::move(path), *changed);
        }
        ::closedir(stream);
    }
}

void ScopeIndex::consider(QByteArray path, qint64 changed)
{
    if (const auto known = m_items.find(path); known != m_items.end())
        remove(known);
    Entry entry{ path,
                 MetadataItem{ QFile::decodeName(path), std::nullopt,
                               QDateTime::fromMSecsSinceEpoch(changed, Qt::UTC) },
                 {} };
    if (const auto used = m_lastUsed.constFind(entry.item.path); used != m_lastUsed.cend())
        entry.item.lastUsedDate = *used;
    // Items past the last kept one stay unknown; the kept ones are always
    // the front of the order.
    if (m_items.size() >= m_capacity) {
        if (!m_order.key_comp()(&entry, *m_order.rbegin())) {
            m_truncated = true;
            return;
        }
    }
    const auto inserted = m_items.insert_or_assign(std::move(path), std::move(entry));
    // Nodes of a std::map stay in place, so the pointer holds until the item is erased.
    m_order.insert(&inserted.first->second);
    if (m_items.size() > m_capacity) {
        remove(m_items.find((*m_order.rbegin())->path));
        m_truncated = true;
    }
}

void ScopeIndex::remove(Items::iterator it)
{
    if (it == m_items.end())
        return;
    // Erasing by key compares the entry's item, so it must happen before the entry is destroyed.
    m_order.erase(&it->second);
    m_items.erase(it);
}

void ScopeIndex::removeTree(const QByteArray &folder)
{
    remove(m_items.find(folder));
    // The slash keeps siblings out: for /a/b the range holds /a/b/c but not /a/bc. The folder
    // itself is removed separately because /a/b.txt sorts between it and the range.
    const QByteArray below = folder + '/';
    auto it = m_items.lower_bound(below);
    while (it != m_items.end() && it->first.startsWith(below)) {
        const auto next = std::next(it);
        remove(it);
        it = next;
    }
}

// For the scope /home/u, the path /home/u/docs/a.txt leaves docs/a.txt, whose one slash gives
// depth 2. Only the part below the scope is tested for dots, so a scope may itself be hidden.
std::optional<int> ScopeIndex::depthBelowScope(const QByteArray &path) const
{
    for (const auto &scope : m_scopes) {
        const QByteArray below = scope.endsWith('/') ? scope : scope + '/';
        if (!path.startsWith(below) || path.size() == below.size())
            continue;
        // Inside a hidden folder is where the crawl never looks.
        const auto relative = path.mid(below.size());
        if (relative.startsWith('.') || relative.contains("/."))
            return std::nullopt;
        return int(relative.count('/')) + 1;
    }
    return std::nullopt;
}

// Removing first means that an item now gone, turned into a link, too old or outside the scopes
// simply stays out, so callers need not check paths beforehand.
void ScopeIndex::refresh(const QByteArray &path)
{
    remove(m_items.find(path));
    if (!depthBelowScope(path))
        return;
    struct stat status
    {};
    if (::fstatat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || S_ISLNK(status.st_mode))
        return;
    const auto changed = milliseconds(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    if (changed && *changed >= m_since)
        consider(path, *changed);
}

void ScopeIndex::readRecentlyUsed(std::set<QByteArray> &changed)
{
    // An unreadable list gives no dates, as no list does.
    auto lastUsed = RecentlyUsedList::read(m_configuration.recentlyUsedPath)
                            .valueOr(QHash<QString, QDateTime>());
    // Only the items whose date changed can move in the order; those that
    // are not kept are read from the disk, as they may move to the front.
    for (auto it = lastUsed.cbegin(); it != lastUsed.cend(); ++it) {
        if (m_lastUsed.value(it.key()) != it.value())
            changed.insert(QFile::encodeName(it.key()));
    }
    for (auto it = m_lastUsed.cbegin(); it != m_lastUsed.cend(); ++it) {
        if (!lastUsed.contains(it.key()))
            changed.insert(QFile::encodeName(it.key()));
    }
    // Replaced only after both comparisons, which need the old dates, and before update()
    // refreshes the paths, as consider() takes its dates from here.
    m_lastUsed = std::move(lastUsed);
}

std::optional<QList<MetadataItem>> ScopeIndex::update(const CancellationToken &token)
{
    const auto events = m_watcher.readEvents();
    std::set<QByteArray> changed;
    bool recentlyUsedChanged = false;
    for (const auto &event : events) {
        if (token.isCancelled())
            return std::nullopt;
        switch (event.kind) {
        case TreeWatcher::Event::Kind::overflow:
            return rebuild(token);
        case TreeWatcher::Event::Kind::entryChanged:
            if (event.path == m_recentlyUsedPath)
                recentlyUsedChanged = true;
            // The set folds repeated events into one refresh per path. The parent is included
            // because adding or removing an entry changes its modification time.
            changed.insert(event.path);
            changed.insert(parentOf(event.path));
            break;
        case TreeWatcher::Event::Kind::folderRemoved:
            removeTree(event.path);
            changed.insert(parentOf(event.path));
            break;
        case TreeWatcher::Event::Kind::folderAdded:
            // The crawl takes in what lies below the folder but not the folder itself, hence the
            // insert after it. A hidden folder has no depth and is skipped.
            if (const auto depth = depthBelowScope(event.path))
                crawl(event.path, *depth, token);
            changed.insert(event.path);
            changed.insert(parentOf(event.path));
            break;
        }
    }
    // Crawling an added folder may have used up the watches, after which events no longer tell of
    // every change.
    if (!m_following)
        return rebuild(token);
    if (recentlyUsedChanged)
        readRecentlyUsed(changed);
    for (const auto &path : changed)
        refresh(path);
    auto [results, complete] = this->results();
    if (!complete)
        return rebuild(token);
    return changedResults(std::move(results));
}

std::pair<QList<MetadataItem>, bool> ScopeIndex::results()
{
    const auto &filter = m_configuration.filter;
    const int limit = m_configuration.limit;
    QList<MetadataItem> results;
    for (Entry *entry : m_order) {
        if (limit > 0 && results.size() >= limit)
            break;
        if (!filter) {
            results.append(entry->item);
            continue;
        }
        // The filter gets a copy, as it may alter the item and m_order sorts by the original. An
        // unset verdict means not asked yet; a set one holding none means refused.
        if (!entry->verdict) {
            MetadataItem item = entry->item;
            entry->verdict = filter(item) ? std::optional(std::move(item)) : std::nullopt;
        }
        if (*entry->verdict)
            results.append(**entry->verdict);
    }
    // With a limit of 20, 12 passing items from a truncated index are too few, as items beyond the
    // kept ones might pass; from a whole index they are the full answer.
    const bool complete = !m_truncated || (limit > 0 && results.size() >= limit);
    return { std::move(results), complete };
}

std::optional<QList<MetadataItem>> ScopeIndex::changedResults(QList<MetadataItem> results)
{
    // An unset m_lastResults lets a first empty list through as a change.
    if (m_lastResults && *m_lastResults == results)
        return std::nullopt;
    m_lastResults = results;
    return results;
}

} // namespace platform
