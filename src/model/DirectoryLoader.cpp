#include "DirectoryLoader.h"

#include "FileSystem.h"
#include "LocalizedCollator.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// What the sort compares for one entry, gathered once so that comparisons
// touch nothing but integers and precomputed collation keys.
struct Row
{
    qint64 primary{ 0 };
    qsizetype index{ 0 };
    bool isDirectory{ false };
};

// Absent dates count as the distant past, older than any real date.
constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

qint64 msecs(const std::optional<QDateTime> &date)
{
    return date ? date->toMSecsSinceEpoch() : distantPast;
}

FileEntry entryFrom(platform::FileSystem::Item &item)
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
    if (values.totalFileSize)
        entry.size = values.totalFileSize;
    else if (values.fileSize)
        entry.size = values.fileSize;
    entry.kind = std::move(values.localizedTypeDescription);
    return entry;
}

// Ranks of the distinct kinds in collation order (equal kinds share a rank),
// so that a sort by kind compares integers. An absent kind is the empty text.
QHash<QString, qint64> kindRanks(const QList<FileEntry> &entries, const LocalizedCollator &collator)
{
    QHash<QString, qint64> ranks;
    ranks.insert(QString(), 0);
    for (const auto &entry : entries)
        ranks.insert(entry.kind.value_or(QString()), 0);
    std::vector<std::pair<LocalizedCollator::Key, QString>> kinds;
    kinds.reserve(ranks.size());
    for (auto it = ranks.cbegin(); it != ranks.cend(); ++it)
        kinds.emplace_back(collator.key(it.key()), it.key());
    std::sort(kinds.begin(), kinds.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    qint64 rank = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0 && kinds[i - 1].first.compare(kinds[i].first) != 0)
            ++rank;
        ranks[kinds[i].second] = rank;
    }
    return ranks;
}

QList<FileEntry> sortedByNames(QList<FileEntry> entries, const QStringList &names, SortKey sortKey,
                               bool ascending)
{
    const auto &collator = LocalizedCollator::current();
    std::vector<LocalizedCollator::Key> nameKeys;
    nameKeys.reserve(names.size());
    for (const auto &name : names)
        nameKeys.push_back(collator.key(name));

    const auto ranks
            = sortKey == SortKey::kind ? kindRanks(entries, collator) : QHash<QString, qint64>();
    std::vector<Row> rows(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &entry = entries[i];
        auto &row = rows[i];
        row.index = i;
        row.isDirectory = entry.isDirectory;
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
        case SortKey::kind:
            row.primary = ranks.value(entry.kind.value_or(QString()));
            break;
        }
    }

    // Only the name order groups folders first, whatever the direction; the
    // direction turns the primary value and the name tie-break around.
    const bool foldersFirst = sortKey == SortKey::name;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (foldersFirst && a.isDirectory != b.isDirectory)
            return a.isDirectory;
        int order = a.primary < b.primary ? -1 : a.primary > b.primary ? 1 : 0;
        if (order == 0)
            order = nameKeys[a.index].compare(nameKeys[b.index]);
        return ascending ? order < 0 : order > 0;
    });

    QList<FileEntry> result;
    result.reserve(entries.size());
    for (const auto &row : rows)
        result.append(std::move(entries[row.index]));
    return result;
}

} // namespace

QList<FileEntry> DirectoryLoader::sorted(QList<FileEntry> entries, SortKey sortKey, bool ascending)
{
    QStringList names;
    names.reserve(entries.size());
    for (const auto &entry : entries) {
        auto path = entry.url.path();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        names.append(path.mid(path.lastIndexOf(u'/') + 1));
    }
    return sortedByNames(std::move(entries), names, sortKey, ascending);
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
    using platform::FileSystem;
    const auto prepared = preparedFilter(filter);
    FileSystem::NameFilter includes;
    if (!prepared.isEmpty())
        includes = [&](const QString &name) { return name.toLower().contains(prepared); };

    auto items = FileSystem::contentsOfDirectory(url, FileSystem::ListingOption::skipsHiddenFiles,
                                                 includes);
    if (!items)
        return {};

    QList<FileEntry> entries;
    QStringList names;
    entries.reserve(items->size());
    names.reserve(items->size());
    for (auto &item : *items) {
        names.append(std::move(item.name));
        entries.append(entryFrom(item));
    }
    return sortedByNames(std::move(entries), names, sortKey, ascending);
}
