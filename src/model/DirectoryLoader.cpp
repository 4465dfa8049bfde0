#include "DirectoryLoader.h"

#include "files/FileSystem.h"
#include "files/LocalizedCollator.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using platform::FileSystem;
using platform::LocalizedCollator;

// What the sort compares for one entry, gathered once so that a comparison
// reads integers and, only when those tie, bytes of one contiguous buffer of
// collation keys.
struct Row
{
    // The name key's first sixteen bytes, big-endian: most comparisons end
    // here. Sixteen, because names in large folders often share a long stem.
    quint64 namePrefix[2]{ 0, 0 };
    qint64 primary{ 0 };
    quint32 keyOffset{ 0 };
    quint32 keyLength{ 0 };
    quint32 index{ 0 };
    bool isDirectory{ false };
};

// Absent dates count as the distant past, older than any real date.
constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

qint64 msecs(const std::optional<QDateTime> &date)
{
    return date ? date->toMSecsSinceEpoch() : distantPast;
}

quint64 prefixWord(const char *key, qsizetype length, qsizetype from)
{
    quint64 word = 0;
    for (qsizetype i = from; i < from + 8; ++i)
        word = (word << 8) | (i < length ? quint8(key[i]) : 0);
    return word;
}

// Ranks of the distinct kinds in collation order (equal kinds share a rank),
// so that a sort by kind compares integers. An absent kind is the empty text.
QHash<QString, qint64> kindRanks(const QList<FileEntry> &entries, const LocalizedCollator &collator)
{
    QHash<QString, qint64> ranks;
    ranks.insert(QString(), 0);
    for (const auto &entry : entries)
        ranks.insert(entry.kind.value_or(QString()), 0);
    std::vector<std::pair<QByteArray, QString>> kinds;
    kinds.reserve(ranks.size());
    for (auto it = ranks.cbegin(); it != ranks.cend(); ++it)
        kinds.emplace_back(collator.sortKey(it.key()), it.key());
    std::sort(kinds.begin(), kinds.end(), [](const auto &a, const auto &b) {
        return LocalizedCollator::compareKeys(a.first, b.first) < 0;
    });
    qint64 rank = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0 && LocalizedCollator::compareKeys(kinds[i - 1].first, kinds[i].first) != 0)
            ++rank;
        ranks[kinds[i].second] = rank;
    }
    return ranks;
}

// Orders entries by a sort key. Entries are added in listing order with
// their names, whose collation keys are made at once, so that the names
// need not be kept; the stable sort then keeps equal entries in that order.
class EntryOrder
{
public:
    EntryOrder(SortKey sortKey, bool ascending)
        : m_sortKey(sortKey)
        , m_ascending(ascending)
        , m_collator(LocalizedCollator::current())
    {}

    void reserve(qsizetype count)
    {
        m_rows.reserve(size_t(count));
        m_keys.reserve(count * 24);
    }

    void append(const QString &name, const FileEntry &entry)
    {
        // Offsets into the key buffer are 32 bits wide: a folder's names
        // would need gigabytes to overflow them.
        Row row;
        row.index = quint32(m_rows.size());
        row.isDirectory = entry.isDirectory;
        row.keyOffset = quint32(m_keys.size());
        m_collator.appendSortKey(name, m_keys);
        row.keyLength = quint32(m_keys.size() - row.keyOffset);
        switch (m_sortKey) {
        case SortKey::name:
        case SortKey::kind:
            break;
        case SortKey::dateModified:
            row.primary = msecs(entry.modified);
            break;
        case SortKey::dateAdded:
            row.primary = msecs(entry.added);
            break;
        case SortKey::size:
            row.primary = entry.size.value_or(0);
            break;
        }
        m_rows.push_back(row);
    }

    /// The entries, which were added in the same order, sorted.
    QList<FileEntry> sorted(QList<FileEntry> &&entries)
    {
        if (m_sortKey == SortKey::kind) {
            const auto ranks = kindRanks(entries, m_collator);
            for (auto &row : m_rows)
                row.primary = ranks.value(entries[row.index].kind.value_or(QString()));
        }
        // The buffer is complete, so its data no longer moves.
        const char *keys = m_keys.constData();
        for (auto &row : m_rows) {
            row.namePrefix[0] = prefixWord(keys + row.keyOffset, row.keyLength, 0);
            row.namePrefix[1] = prefixWord(keys + row.keyOffset, row.keyLength, 8);
        }

        // Only the name order groups folders first, whatever the direction;
        // the direction turns the primary value and the name tie-break around.
        const bool foldersFirst = m_sortKey == SortKey::name;
        const bool ascending = m_ascending;
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
            if (foldersFirst && a.isDirectory != b.isDirectory)
                return a.isDirectory;
            int order = a.primary < b.primary ? -1 : a.primary > b.primary ? 1 : 0;
            for (int word = 0; word < 2 && order == 0; ++word) {
                if (a.namePrefix[word] != b.namePrefix[word])
                    order = a.namePrefix[word] < b.namePrefix[word] ? -1 : 1;
            }
            if (order == 0)
                order = LocalizedCollator::compareKeys(
                        QByteArrayView(keys + a.keyOffset, a.keyLength),
                        QByteArrayView(keys + b.keyOffset, b.keyLength));
            return ascending ? order < 0 : order > 0;
        });

        QList<FileEntry> result;
        result.reserve(entries.size());
        for (const auto &row : m_rows)
            result.append(std::move(entries[row.index]));
        return result;
    }

private:
    SortKey m_sortKey;
    bool m_ascending;
    const LocalizedCollator &m_collator;
    std::vector<Row> m_rows;
    QByteArray m_keys;
};

// An item whose values could not be read is a file with no dates, size 0
// and no kind.
FileEntry entryFrom(FileSystem::Item &item)
{
    FileEntry entry;
    entry.url = std::move(item.url);
    entry.size = 0;
    if (!item.values)
        return entry;
    auto &values = *item.values;
    entry.isDirectory = values.isDirectory;
    entry.modified = values.contentModificationDate;
    entry.added = values.addedToDirectoryDate;
    entry.size = values.totalFileSize.value_or(values.fileSize.value_or(0));
    entry.kind = std::move(values.localizedTypeDescription);
    return entry;
}

// Names as the last components of the URLs, folders' trailing slash aside.
QString nameOf(const QUrl &url)
{
    auto path = url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QList<FileEntry> DirectoryLoader::sorted(QList<FileEntry> entries, SortKey sortKey, bool ascending)
{
    EntryOrder order(sortKey, ascending);
    order.reserve(entries.size());
    for (const auto &entry : entries)
        order.append(nameOf(entry.url), entry);
    return order.sorted(std::move(entries));
}

QString DirectoryLoader::preparedFilter(const QString &filter)
{
    qsizetype begin = 0;
    qsizetype end = filter.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(filter[begin]))
        ++begin;
    while (end > begin && isBlank(filter[end - 1]))
        --end;
    return filter.mid(begin, end - begin).toLower();
}

QList<FileEntry> DirectoryLoader::load(const QUrl &url, const QString &filter, SortKey sortKey,
                                       bool ascending)
{
    const auto prepared = preparedFilter(filter);
    FileSystem::NameFilter includes;
    if (!prepared.isEmpty())
        includes = [&](const QString &name) { return name.toLower().contains(prepared); };

    QList<FileEntry> entries;
    EntryOrder order(sortKey, ascending);
    const auto listed = FileSystem::visitContents(url, FileSystem::ListingOption::skipsHiddenFiles,
                                                  includes, [&](FileSystem::Item &&item) {
                                                      entries.append(entryFrom(item));
                                                      order.append(item.name, entries.constLast());
                                                  });
    // An unreadable folder shows as an empty one, whatever the reason.
    if (!listed)
        return {};
    return order.sorted(std::move(entries));
}
