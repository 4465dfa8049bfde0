#include "DirectoryLoader.h"

#include "FileSystem.h"
#include "LocalizedCollator.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using platform::FileSystem;
using platform::LocalizedCollator;

// What the order of one item depends on, read from a listed item or from an
// entry without copying anything.
struct SortFields
{
    const QString &name;
    bool isDirectory;
    const std::optional<QDateTime> &modified;
    const std::optional<QDateTime> &added;
    qint64 size;
    const std::optional<QString> &kind;
};

// What the sort compares for one item, gathered once so that a comparison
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
template<typename FieldsAt>
QHash<QString, qint64> kindRanks(qsizetype count, const FieldsAt &fieldsAt,
                                 const LocalizedCollator &collator)
{
    QHash<QString, qint64> ranks;
    ranks.insert(QString(), 0);
    for (qsizetype i = 0; i < count; ++i)
        ranks.insert(fieldsAt(i).kind.value_or(QString()), 0);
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

// The items' indexes in the order of the sort key (a stable sort).
template<typename FieldsAt>
std::vector<Row> orderedRows(qsizetype count, const FieldsAt &fieldsAt, SortKey sortKey,
                             bool ascending)
{
    const auto &collator = LocalizedCollator::current();
    const auto ranks = sortKey == SortKey::kind ? kindRanks(count, fieldsAt, collator)
                                                : QHash<QString, qint64>();
    QByteArray keys;
    keys.reserve(count * 24);
    // Offsets into the key buffer are 32 bits wide: a folder's names would
    // need gigabytes to overflow them.
    std::vector<Row> rows(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const SortFields fields = fieldsAt(i);
        auto &row = rows[size_t(i)];
        row.index = quint32(i);
        row.isDirectory = fields.isDirectory;
        row.keyOffset = quint32(keys.size());
        collator.appendSortKey(fields.name, keys);
        row.keyLength = quint32(keys.size() - row.keyOffset);
        switch (sortKey) {
        case SortKey::name:
            break;
        case SortKey::dateModified:
            row.primary = msecs(fields.modified);
            break;
        case SortKey::dateAdded:
            row.primary = msecs(fields.added);
            break;
        case SortKey::size:
            row.primary = fields.size;
            break;
        case SortKey::kind:
            row.primary = ranks.value(fields.kind.value_or(QString()));
            break;
        }
    }
    // The buffer is complete, so its data no longer moves.
    const char *keyData = keys.constData();
    for (auto &row : rows) {
        row.namePrefix[0] = prefixWord(keyData + row.keyOffset, row.keyLength, 0);
        row.namePrefix[1] = prefixWord(keyData + row.keyOffset, row.keyLength, 8);
    }

    // Only the name order groups folders first, whatever the direction; the
    // direction turns the primary value and the name tie-break around.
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
                    QByteArrayView(keyData + a.keyOffset, a.keyLength),
                    QByteArrayView(keyData + b.keyOffset, b.keyLength));
        return ascending ? order < 0 : order > 0;
    });
    return rows;
}

// The size of a loaded entry: the total size, else the file size, else 0.
qint64 sizeOf(const platform::ResourceValues &values)
{
    return values.totalFileSize.value_or(values.fileSize.value_or(0));
}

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
    entry.size = sizeOf(values);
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
    QStringList names;
    names.reserve(entries.size());
    for (const auto &entry : entries)
        names.append(nameOf(entry.url));
    const auto fieldsAt = [&](qsizetype i) {
        const auto &entry = entries[i];
        return SortFields{ names[i],    entry.isDirectory,      entry.modified,
                           entry.added, entry.size.value_or(0), entry.kind };
    };
    const auto rows = orderedRows(entries.size(), fieldsAt, sortKey, ascending);
    QList<FileEntry> result;
    result.reserve(entries.size());
    for (const auto &row : rows)
        result.append(std::move(entries[row.index]));
    return result;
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

    auto items = FileSystem::contentsOfDirectory(url, FileSystem::ListingOption::skipsHiddenFiles,
                                                 includes);
    if (!items)
        return {};

    // An item whose values could not be read is a file with no dates, size 0
    // and no kind.
    static const std::optional<QDateTime> noDate;
    static const std::optional<QString> noKind;
    const auto fieldsAt = [&](qsizetype i) {
        const auto &item = (*items)[i];
        if (!item.values)
            return SortFields{ item.name, false, noDate, noDate, 0, noKind };
        const auto &values = *item.values;
        return SortFields{ item.name,
                           values.isDirectory,
                           values.contentModificationDate,
                           values.addedToDirectoryDate,
                           sizeOf(values),
                           values.localizedTypeDescription };
    };
    const auto rows = orderedRows(items->size(), fieldsAt, sortKey, ascending);
    QList<FileEntry> entries;
    entries.reserve(items->size());
    for (const auto &row : rows)
        entries.append(entryFrom((*items)[row.index]));
    return entries;
}
