#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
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
        /// Items come without URLs, for a caller that puts them in another
        /// order and then makes their URLs with ItemURLs in that order: a
        /// list is freed several times faster when its URLs were made in
        /// its own order.
        skipsItemURLs = 1 << 16,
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

    /// Makes the URLs of one folder's items as listings give them (folders
    /// with a trailing slash), at a third of the cost of building each from
    /// its path. For one thread at a time; a copy shares nothing with the
    /// original, not even a reference count.
    class ItemURLs
    {
    public:
        explicit ItemURLs(const QUrl &folder);
        ItemURLs(const ItemURLs &other);
        ItemURLs &operator=(const ItemURLs &) = delete;

        QUrl url(QStringView name, bool isDirectory) const;
        /// The folder's local path, with a trailing slash.
        const QString &folderPath() const { return m_folderPath; }

    private:
        QString m_folderPath;
        QUrl m_base;
        QString m_basePath;
    };

    /// The items directly inside a local folder, in the order the file system
    /// returns them ("." and ".." never). An error when the folder cannot be
    /// read: missing, not a folder, no permission, not a local file URL.
    /// Items that the name filter refuses are left out before their status is
    /// read, which makes a search in a large folder cheap.
    static Result<QList<Item>> contentsOfDirectory(const QUrl &folder, ListingOptions options,
                                                   const NameFilter &includes = {});

    /// The same listing gathered in batches of consecutive items, each batch
    /// into a Batch of its own by `add`, the batches in listing order and the
    /// items of each added in listing order; a Batch with a reserve() is
    /// told how many names its batch has. A folder of at least the
    /// spread's threshold of names is read on several threads at once: one
    /// reads the names while the others read their status a batch at a time,
    /// so `add` and the name filter must be safe to call concurrently for
    /// different batches. A smaller folder is one batch, read on the calling
    /// thread. An error when the folder cannot be read.
    template<typename Batch>
    static Result<std::vector<Batch>>
    gatherContents(const QUrl &folder, ListingOptions options, const NameFilter &includes,
                   const std::function<void(Batch &batch, Item &&item)> &add)
    {
        std::mutex mutex;
        std::vector<std::unique_ptr<Batch>> batches;
        const auto read = visitContents(
                folder, options, includes,
                [&](qsizetype index, qsizetype names) -> std::function<void(Item &&)> {
                    auto *batch = new Batch;
                    if constexpr (requires { batch->reserve(names); })
                        batch->reserve(names);
                    {
                        std::lock_guard lock(mutex);
                        if (batches.size() <= size_t(index))
                            batches.resize(size_t(index) + 1);
                        batches[size_t(index)].reset(batch);
                    }
                    return [batch, &add](Item &&item) { add(*batch, std::move(item)); };
                });
        if (!read)
            return read.failure();
        std::vector<Batch> gathered;
        gathered.reserve(batches.size());
        for (auto &batch : batches)
            gathered.push_back(batch ? std::move(*batch) : Batch());
        return gathered;
    }

    /// When a listing is spread over threads.
    struct Spread
    {
        /// The fewest names for which a folder is read on several threads:
        /// below about a thousand, waking the threads costs more than they
        /// save (DirectoryLoaderBench's loadSingle and loadParallel).
        qsizetype threshold{ 1'000 };
        /// The names in a batch of such a read, at first: a large folder's
        /// batches grow to eight times as many.
        qsizetype batch{ 128 };
    };
    static Spread spread();
    /// For tests and benchmarks, which take either road on purpose (a
    /// threshold of 0 for always parallel); returns the spread it replaces.
    static Spread setSpread(Spread spread);

    /// How work on so many items is split as a listing of so many names is:
    /// up to `threads` threads take `batches` batches of `batchSize`
    /// consecutive items (the last one shorter). Below the threshold, one
    /// batch on the calling thread.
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
    // Starts a batch of so many names, by its number, on the thread that
    // reads it; the function it returns is then handed the batch's items.
    using BatchStart
            = std::function<std::function<void(Item &&)>(qsizetype batch, qsizetype names)>;
    static Status visitContents(const QUrl &folder, ListingOptions options,
                                const NameFilter &includes, const BatchStart &startBatch);
    static int parallelThreads();
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::FileSystem::ListingOptions)
