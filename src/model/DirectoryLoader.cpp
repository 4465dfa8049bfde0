#include "DirectoryLoader.h"

#include "core/BackgroundWork.h"
#include "files/FileSystem.h"
#include "files/LocalizedCollator.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using platform::BackgroundWork;
using platform::FileSystem;
using platform::LocalizedCollator;

// How many items ahead of the one being moved into the list to fetch.
constexpr qsizetype prefetchDistance = 16;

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

// One listed item on its way into the list, with what the sort compares.
struct Listed
{
    // Without its URL when read from a folder: that is made last, in the
    // list's order.
    FileEntry entry;
    // The name, in its batch's buffer of names, which no longer moves once
    // the batch is complete; nameData is set then.
    quint32 nameOffset{ 0 };
    quint32 nameLength{ 0 };
    const QChar *nameData{ nullptr };
    // The name key's first sixteen bytes, big-endian: most comparisons end
    // here. Sixteen, because names in large folders often share a long stem.
    quint64 namePrefix[2]{ 0, 0 };
    // The date, the size, or the kind's number in its batch.
    qint64 primary{ 0 };
    // Where the name's key lies in its batch's buffer.
    quint32 keyOffset{ 0 };
    quint32 keyLength{ 0 };
};

// Consecutive items of a listing, made on whichever thread reads them, with
// a collator of its own.
struct Batch
{
    std::vector<Listed> items;
    // The names and their collation keys, one after another: one buffer
    // each instead of an allocation per name.
    QString names;
    QByteArray keys;
    // The distinct kinds, an absent one as the empty text, numbered in the
    // order met; for the sort by kind only.
    QHash<QString, qint64> kindNumbers;
    std::unique_ptr<LocalizedCollator> collator;

    void reserve(qsizetype count)
    {
        items.reserve(size_t(count));
        names.reserve(count * 24);
        keys.reserve(count * 24);
    }

    void append(FileEntry &&entry, const QString &name, SortKey sortKey,
                const LocalizedCollator &original)
    {
        if (!collator)
            collator = std::make_unique<LocalizedCollator>(original);
        Listed &listed = items.emplace_back();
        listed.nameOffset = quint32(names.size());
        listed.nameLength = quint32(name.size());
        names += name;
        // Offsets into the key buffer are 32 bits wide: a batch's names
        // would need gigabytes to overflow them.
        listed.keyOffset = quint32(keys.size());
        collator->appendSortKey(name, keys);
        listed.keyLength = quint32(keys.size() - listed.keyOffset);
        const char *key = keys.constData() + listed.keyOffset;
        listed.namePrefix[0] = prefixWord(key, listed.keyLength, 0);
        listed.namePrefix[1] = prefixWord(key, listed.keyLength, 8);
        switch (sortKey) {
        case SortKey::name:
            break;
        case SortKey::dateModified:
            listed.primary = msecs(entry.modified);
            break;
        case SortKey::dateAdded:
            listed.primary = msecs(entry.added);
            break;
        case SortKey::size:
            listed.primary = entry.size.value_or(0);
            break;
        case SortKey::kind: {
            const auto kind = entry.kind.value_or(QString());
            auto known = kindNumbers.constFind(kind);
            if (known == kindNumbers.constEnd())
                known = kindNumbers.insert(kind, kindNumbers.size());
            listed.primary = *known;
            break;
        }
        }
        listed.entry = std::move(entry);
    }
};

// What the sort compares for one entry, gathered once so that a comparison
// reads integers and, only when those tie, the bytes of the names' keys.
struct Row
{
    quint64 namePrefix[2]{ 0, 0 };
    // The date, the size, or the kind's rank among all kinds.
    qint64 primary{ 0 };
    const char *key{ nullptr };
    Listed *listed{ nullptr };
    quint32 keyLength{ 0 };
    bool isDirectory{ false };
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

// Whether a goes before b. Only the name order groups folders first,
// whatever the direction; the direction turns the primary value and the
// name tie-break around.
class RowOrder
{
public:
    RowOrder(SortKey sortKey, bool ascending)
        : m_foldersFirst(sortKey == SortKey::name)
        , m_ascending(ascending)
    {}

    bool operator()(const Row &a, const Row &b) const
    {
        if (m_foldersFirst && a.isDirectory != b.isDirectory)
            return a.isDirectory;
        int order = a.primary < b.primary ? -1 : a.primary > b.primary ? 1 : 0;
        for (int word = 0; word < 2 && order == 0; ++word) {
            if (a.namePrefix[word] != b.namePrefix[word])
                order = a.namePrefix[word] < b.namePrefix[word] ? -1 : 1;
        }
        if (order == 0)
            order = LocalizedCollator::compareKeys(QByteArrayView(a.key, a.keyLength),
                                                   QByteArrayView(b.key, b.keyLength));
        return m_ascending ? order < 0 : order > 0;
    }

private:
    bool m_foldersFirst;
    bool m_ascending;
};

// Moves a listed item's entry into the list, finishing it on the way.
using Finish = std::function<void(Listed &listed, FileEntry &out)>;

QStringView nameOf(const Listed &listed)
{
    return QStringView(listed.nameData, listed.nameLength);
}

// The entries of all batches, which hold them in listing order, in the order
// of the sort key, each moved into the list by a Finish that `finisher` makes
// for each range of the list, on the thread that fills the range. The sort is stable: entries that
// compare neither way keep their listing order. Runs of consecutive batches are sorted on their
// own, then merged in pairs, each merge taking the earlier run's entry of two equal ones; the list
// is then filled in ranges, so that what each entry allocates lies in the list's order.
QList<FileEntry> sortedEntries(std::vector<Batch> &batches, SortKey sortKey, bool ascending,
                               const LocalizedCollator &collator, const FileSystem::Split &split,
                               const std::function<Finish()> &finisher)
{
    const RowOrder order(sortKey, ascending);
    const auto ranks = sortKey == SortKey::kind ? kindRanks(batches, collator)
                                                : std::vector<std::vector<qint64>>();
    // A run for each thread: every round of merging is a wait for the
    // slowest thread, so the fewer rounds the better.
    const auto runCount = std::min(batches.size(), size_t(split.threads));
    std::vector<std::vector<Row>> runs(runCount);
    BackgroundWork::parallelFor(qsizetype(runCount), split.threads, [&](qsizetype r) {
        const auto first = batches.size() * size_t(r) / runCount;
        const auto last = batches.size() * size_t(r + 1) / runCount;
        auto &run = runs[size_t(r)];
        size_t size = 0;
        for (auto b = first; b < last; ++b)
            size += batches[b].items.size();
        run.reserve(size);
        for (auto b = first; b < last; ++b) {
            auto &batch = batches[b];
            const char *keys = batch.keys.constData();
            const QChar *names = batch.names.constData();
            for (auto &listed : batch.items) {
                listed.nameData = names + listed.nameOffset;
                Row row;
                row.namePrefix[0] = listed.namePrefix[0];
                row.namePrefix[1] = listed.namePrefix[1];
                row.primary = sortKey == SortKey::kind ? ranks[b][size_t(listed.primary)]
                                                       : listed.primary;
                row.key = keys + listed.keyOffset;
                row.keyLength = listed.keyLength;
                row.listed = &listed;
                row.isDirectory = listed.entry.isDirectory;
                run.push_back(row);
            }
        }
        std::stable_sort(run.begin(), run.end(), order);
    });

    while (runs.size() > 1) {
        std::vector<std::vector<Row>> merged((runs.size() + 1) / 2);
        BackgroundWork::parallelFor(qsizetype(merged.size()), split.threads, [&](qsizetype m) {
            const auto a = size_t(m) * 2;
            if (a + 1 == runs.size()) {
                merged[size_t(m)] = std::move(runs[a]);
                return;
            }
            auto &out = merged[size_t(m)];
            out.resize(runs[a].size() + runs[a + 1].size());
            std::merge(runs[a].begin(), runs[a].end(), runs[a + 1].begin(), runs[a + 1].end(),
                       out.begin(), order);
        });
        runs = std::move(merged);
    }

    QList<FileEntry> result;
    if (runs.empty())
        return result;
    const auto &rows = runs.front();
    const auto count = qsizetype(rows.size());
    result.resize(count);
    FileEntry *out = result.data();
    // Small ranges, a batch or more each, so that a thread held up
    // elsewhere holds up little.
    const auto ranges = std::clamp<qsizetype>(count / std::max<qsizetype>(split.batchSize, 1), 1,
                                              qsizetype(split.threads) * 8);
    BackgroundWork::parallelFor(ranges, split.threads, [&](qsizetype r) {
        const auto finish = finisher();
        const auto end = count * (r + 1) / ranges;
        for (auto i = count * r / ranges; i < end; ++i) {
            // The items lie all over the batches: fetching the next ones
            // while this one is moved hides most of the waits on memory.
            if (i + prefetchDistance < end)
                __builtin_prefetch(rows[size_t(i + prefetchDistance)].listed);
            if (i + prefetchDistance / 2 < end)
                __builtin_prefetch(rows[size_t(i + prefetchDistance / 2)].listed->nameData);
            finish(*rows[size_t(i)].listed, out[i]);
        }
    });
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
        batches[size_t(b)].reserve(end - b * split.batchSize);
        for (auto i = b * split.batchSize; i < end; ++i) {
            const auto name = nameOf(items[i].url);
            batches[size_t(b)].append(std::move(items[i]), name, sortKey, collator);
        }
    });
    return sortedEntries(batches, sortKey, ascending, collator, split, [] {
        return [](Listed &listed, FileEntry &out) { out = std::move(listed.entry); };
    });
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
    // entries and sort keys; the sort then puts the batches together, and
    // the URLs are made last, in the list's order.
    const auto &collator = LocalizedCollator::current();
    auto batches = FileSystem::gatherContents<Batch>(
            url,
            FileSystem::ListingOption::skipsHiddenFiles | FileSystem::ListingOption::skipsItemURLs,
            includes, [&](Batch &batch, FileSystem::Item &&item) {
                batch.append(entryFrom(item), item.name, sortKey, collator);
            });
    // An unreadable folder shows as an empty one, whatever the reason.
    if (!batches)
        return {};
    qsizetype count = 0;
    for (const auto &batch : *batches)
        count += qsizetype(batch.items.size());
    const FileSystem::ItemURLs urls(url);
    return sortedEntries(
            *batches, sortKey, ascending, collator, FileSystem::splitFor(count), [&]() -> Finish {
                // A maker of URLs for each thread.
                return [own = FileSystem::ItemURLs(urls)](Listed &listed, FileEntry &out) {
                    out = std::move(listed.entry);
                    out.url = own.url(nameOf(listed), out.isDirectory);
                };
            });
}
