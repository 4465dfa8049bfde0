#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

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

    /// The same listing, handing each item to the visitor as soon as it is
    /// read instead of gathering a list; an error when the folder cannot be
    /// read, before any item is visited.
    static Status visitContents(const QUrl &folder, ListingOptions options,
                                const NameFilter &includes,
                                const std::function<void(Item &&item)> &visit);

    /// The resource values of one local item; an error when it cannot be read.
    static Result<ResourceValues> resourceValues(const QUrl &url);
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::FileSystem::ListingOptions)
