#include "DirectoryLoader.h"

#include "core/BackgroundWork.h"
#include "files/FileSystem.h"
#include "files/LocalizedCollator.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

using platform::BackgroundWork;
using platform::FileSystem;
using platform::LocalizedCollator;

// What the sort compares for one entry, gathered once so that a comparison
// reads integers and, only when those tie, bytes of its batch's buffer of
// collation keys.
struct Row
{
    // The name key's first sixteen bytes, big-endian: most comparisons end
    // here. Sixteen, because names in large folders often share a long stem.
    quint64 namePrefix[2]{ 0, 0 };
    // The date, the size, or the kind (first its number within the batch,
    // then its rank among all kinds).
    qint64 primary{ 0 };
    quint32 keyOffset{ 0 };
    quint32 keyLength{ 0 };
    // Where the entry stands: its batch, and its place in it.
    quint32 index{ 0 };
    quint16 batch{ 0 };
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

// Consecutive entries of a listing with what the sort compares for them,
// made on whichever thread reads the batch, with a collator of its own.
struct Batch
{
    QList<FileEntry> entries;
    std::vector<Row> rows;
    QByteArray keys;
    // The distinct kinds, an absent one as the empty text, numbered in the
    // order met; for the sort by kind only.
    QHash<QString, qint64> kindNumbers;
    std::unique_ptr<LocalizedCollator> collator;

    // Adds the entry, which was made for the item of this name.
    void append(FileEntry &&entry, const QString &name, SortKey sortKey,
                const LocalizedCollator &original)
    {
        if (!collator)
            collator = std::make_unique<LocalizedCollator>(original);
        // Offsets into the key buffer are 32 bits wide: a batch's names
        // would need gigabytes to overflow them.
        Row row;
        row.index = quint32(rows.size());
        row.isDirectory = entry.isDirectory;
        row.keyOffset = quint32(keys.size());
        collator->appendSortKey(name, keys);
        row.keyLength = quint32(keys.size() - row.keyOffset);
        const char *key = keys.constData() + row.keyOffset;
        row.namePrefix[0] = prefixWord(key, row.keyLength, 0);
        row.namePrefix[1] = prefixWord(key, row.keyLength, 8);
        switch (sortKey) {
        case SortKey::name:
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
        case SortKey::kind: {
            const auto kind = entry.kind.value_or(QString());
            auto known = kindNumbers.constFind(kind);
            if (known == kindNumbers.constEnd())
                known = kindNumbers.insert(kind, kindNumbers.size());
            row.primary = *known;
            break;
        }
        }
        rows.push_back(row);
        entries.append(std::move(entry));
    }
};

// Ranks of the distinct kinds of every batch in collation order (equal kinds
// share a rank), as each batch numbered them, so that a sort by kind
// compares integers. Folders hold a few dozen kinds at most.
std::vector<std::vector<qint64>> kindRanks(const std::vector<Batch> &batches,
                                           const LocalizedCollator &collator)
{
    QHash<QString, qint64> ranks;
    for (const auto &batch : batches) {
        for (auto it = batch.kindNumbers.cbegin(); it != batch.kindNumbers.cend(); ++it)
            ranks.insert(it.key(), 0);
    }
    std::vector<std::pair<QByteArray, QString>> kinds;
    kinds.reserve(size_t(ranks.size()));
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

    std::vector<std::vector<qint64>> result(batches.size());
    for (size_t b = 0; b < batches.size(); ++b) {
        result[b].resize(size_t(batches[b].kindNumbers.size()));
        for (auto it = batches[b].kindNumbers.cbegin(); it != batches[b].kindNumbers.cend(); ++it)
            result[b][size_t(it.value())] = ranks.value(it.key());
    }
    return result;
}

// The entries of all batches, which hold them in listing order, in the order
// of the sort key. The sort is stable, so entries that compare neither way
// keep their listing order.
QList<FileEntry> sortedEntries(std::vector<Batch> &batches, SortKey sortKey, bool ascending,
                               const LocalizedCollator &collator)
{
    size_t count = 0;
    for (const auto &batch : batches)
        count += batch.rows.size();
    std::vector<Row> rows;
    rows.reserve(count);
    std::vector<const char *> keys(batches.size());
    const auto ranks = sortKey == SortKey::kind ? kindRanks(batches, collator)
                                                : std::vector<std::vector<qint64>>();
    for (size_t b = 0; b < batches.size(); ++b) {
        // The buffers are complete, so their data no longer moves.
        keys[b] = batches[b].keys.constData();
        for (auto row : batches[b].rows) {
            row.batch = quint16(b);
            if (sortKey == SortKey::kind)
                row.primary = ranks[b][size_t(row.primary)];
            rows.push_back(row);
        }
    }

    // Only the name order groups folders first, whatever the direction;
    // the direction turns the primary value and the name tie-break around.
    const bool foldersFirst = sortKey == SortKey::name;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (foldersFirst && a.isDirectory != b.isDirectory)
            return a.isDirectory;
        int order = a.primary < b.primary ? -1 : a.primary > b.primary ? 1 : 0;
        for (int word = 0; word < 2 && order == 0; ++word) {
            if (a.namePrefix[word] != b.namePrefix[word])
                order = a.namePrefix[word] < b.namePrefix[word] ? -1 : 1;
        }
        if (order == 0)
            order = LocalizedCollator::compareKeys(
                    QByteArrayView(keys[a.batch] + a.keyOffset, a.keyLength),
                    QByteArrayView(keys[b.batch] + b.keyOffset, b.keyLength));
        return ascending ? order < 0 : order > 0;
    });

    QList<FileEntry> result;
    result.reserve(qsizetype(count));
    for (const auto &row : rows)
        result.append(std::move(batches[row.batch].entries[row.index]));
    return result;
}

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
    // Split as a listing of as many items would be, so that both take the
    // same road.
    const auto &collator = LocalizedCollator::current();
    const auto split = FileSystem::splitFor(entries.size());
    std::vector<Batch> batches(size_t(split.batches));
    // Detached here, once: the list may share its data with the caller's.
    FileEntry *items = entries.data();
    BackgroundWork::parallelFor(split.batches, split.threads, [&](qsizetype b) {
        const auto end = std::min(entries.size(), (b + 1) * split.batchSize);
        for (auto i = b * split.batchSize; i < end; ++i) {
            const auto name = nameOf(items[i].url);
            batches[size_t(b)].append(std::move(items[i]), name, sortKey, collator);
        }
    });
    return sortedEntries(batches, sortKey, ascending, collator);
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

    // Large folders are read on several threads, each batch into its own
    // entries and sort keys; the sort then puts the batches together.
    const auto &collator = LocalizedCollator::current();
    auto batches = FileSystem::gatherContents<Batch>(
            url, FileSystem::ListingOption::skipsHiddenFiles, includes,
            [&](Batch &batch, FileSystem::Item &&item) {
                batch.append(entryFrom(item), item.name, sortKey, collator);
            });
    // An unreadable folder shows as an empty one, whatever the reason.
    if (!batches)
        return {};
    return sortedEntries(*batches, sortKey, ascending, collator);
}
