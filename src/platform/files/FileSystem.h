#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

/// The resource values of one item, all read by one status call.
struct ResourceValues
{
    /// True for folders, packages and symbolic links to folders.
    bool isDirectory{ false };
    /// A dot name, or a name listed in its folder's ".hidden" file.
    bool isHidden{ false };
    /// The name as shown (the file name decoded from the file system).
    QString localizedName;
    std::optional<QDateTime> contentModificationDate;
    /// The status-change time, which moving an item into a folder renews.
    std::optional<QDateTime> addedToDirectoryDate;
    /// Regular files only; there are no forks, so both sizes are the same.
    std::optional<qint64> totalFileSize;
    std::optional<qint64> fileSize;
    /// From the MIME database by name ("PDF document"), or "folder".
    std::optional<QString> localizedTypeDescription;
};

/// The file manager: shallow folder listings with their items' resource
/// values prefetched, and the resource values of single items. Failures are
/// error results with the system's description, never exceptions.
///
/// Symbolic links are followed, as desktop file managers do: a link to a
/// folder is a folder that can be opened, and a link to a file shows the
/// file's size and type. A link whose target is missing shows the link's own
/// values.
class FileSystem
{
public:
    enum class ListingOption {
        none = 0,
        /// Leaves out dot names and names listed in the folder's ".hidden".
        skipsHiddenFiles = 4,
    };
    Q_DECLARE_FLAGS(ListingOptions, ListingOption)

    struct Item
    {
        /// The last path component.
        QString name;
        /// A file URL; folders (by their values) carry a trailing slash.
        QUrl url;
        /// Absent when the item's status could not be read.
        std::optional<ResourceValues> values;
    };

    /// Decides from its name whether an item is listed at all.
    using NameFilter = std::function<bool(const QString &name)>;

    /// The items directly inside a local folder, in the order the file system
    /// returns them ("." and ".." never). An error when the folder cannot be
    /// read: missing, not a folder, no permission, not a local file URL.
    /// Items that the name filter refuses are left out before their status is
    /// read, which makes a search in a large folder cheap.
    static Result<QList<Item>> contentsOfDirectory(const QUrl &folder, ListingOptions options,
                                                   const NameFilter &includes = {});

    /// The same listing gathered in batches of consecutive items, each batch
    /// into a Batch of its own by `add`, the batches in listing order and the
    /// items of each added in listing order. A folder of at least the
    /// spread's threshold of names is read on several threads at once (see
    /// splitFor), each batch on one of them, so `add` and the name filter
    /// must be safe to call concurrently for different batches; a smaller
    /// folder is one batch read on the calling thread. An error when the
    /// folder cannot be read, before anything is added.
    template<typename Batch>
    static Result<std::vector<Batch>>
    gatherContents(const QUrl &folder, ListingOptions options, const NameFilter &includes,
                   const std::function<void(Batch &batch, Item &&item)> &add)
    {
        std::vector<Batch> batches;
        const auto read = visitContents(
                folder, options, includes, [&](qsizetype count) { batches.resize(size_t(count)); },
                [&](qsizetype batch, Item &&item) {
                    add(batches[size_t(batch)], std::move(item));
                });
        if (!read)
            return read.failure();
        return batches;
    }

    /// When a listing is spread over threads.
    struct Spread
    {
        /// The fewest names for which a folder is read on several threads:
        /// below it, starting threads would cost more than they save.
        qsizetype threshold{ 2'000 };
        /// The fewest names in a batch of such a read.
        qsizetype minimumBatch{ 128 };
    };
    static Spread spread();
    /// For tests and benchmarks, which take either road on purpose (a
    /// threshold of 0 for always parallel); returns the spread it replaces.
    static Spread setSpread(Spread spread);

    /// How a listing of so many names is split: up to `threads` threads
    /// read `batches` batches of `batchSize` consecutive names (the last one
    /// shorter). Below the threshold, one batch on the calling thread.
    struct Split
    {
        int threads{ 1 };
        qsizetype batchSize{ 0 };
        qsizetype batches{ 0 };
    };
    static Split splitFor(qsizetype names);

    /// The resource values of one local item; an error when it cannot be read.
    static Result<ResourceValues> resourceValues(const QUrl &url);

private:
    // Hands the number of batches to `prepare`, then every item to `visit`.
    static Status visitContents(const QUrl &folder, ListingOptions options,
                                const NameFilter &includes,
                                const std::function<void(qsizetype batches)> &prepare,
                                const std::function<void(qsizetype batch, Item &&item)> &visit);
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::FileSystem::ListingOptions)
