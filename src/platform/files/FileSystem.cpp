#include "files/FileSystem.h"

#include "core/BackgroundWork.h"
#include "files/TypeDescriptions.h"

#include <QFile>
#include <QSet>
#include <QThreadPool>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr unsigned statusMask = STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_SIZE;
// Threads for one listing, beyond which statx calls in one folder gain
// little; batches per thread; and the most batches (their numbers are kept
// in 16 bits).
constexpr int maximumThreads = 8;
constexpr qsizetype batchesPerThread = 4;
constexpr qsizetype maximumBatches = 65'535;
// A ".hidden" file longer than this is not a list of names.
constexpr qint64 maximumHiddenFileSize = 1 << 20;

// A file descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Error systemError(int error)
{
    return fail(QString::fromLocal8Bit(std::strerror(error)));
}

Error notLocal(const QUrl &url)
{
    return fail(QStringLiteral("Not a local file: %1").arg(url.toDisplayString()));
}

// Follows a symbolic link, and falls back to the link itself when its target
// is missing or the chain loops.
bool status(int dirfd, const char *name, struct statx *result)
{
    if (::statx(dirfd, name, AT_NO_AUTOMOUNT, statusMask, result) == 0)
        return true;
    if (errno != ENOENT && errno != ELOOP)
        return false;
    return ::statx(dirfd, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, statusMask, result) == 0;
}

// Any user can give a file a time of 10^17 seconds on tmpfs, far beyond the
// milliseconds a date holds: such a time gives no date.
std::optional<QDateTime> dateFrom(const struct statx_timestamp &time, bool present)
{
    if (!present)
        return std::nullopt;
    // Negative seconds with their positive fraction are taken as one second
    // less in magnitude, so that every time a date holds is exact, down to
    // the earliest millisecond.
    const qint64 fraction = time.tv_nsec / 1'000'000;
    const bool negative = time.tv_sec < 0 && fraction > 0;
    qint64 msecs = 0;
    if (__builtin_mul_overflow(negative ? time.tv_sec + 1 : time.tv_sec, qint64(1000), &msecs)
        || __builtin_add_overflow(msecs, negative ? fraction - 1000 : fraction, &msecs))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QString descriptionFor(mode_t mode, const QString &name, TypeDescriptions::Memo &descriptions)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return descriptions.forFileName(name);
    case S_IFDIR:
        return descriptions.forMimeType(QStringLiteral("inode/directory"));
    case S_IFLNK:
        return descriptions.forMimeType(QStringLiteral("inode/symlink"));
    case S_IFCHR:
        return descriptions.forMimeType(QStringLiteral("inode/chardevice"));
    case S_IFBLK:
        return descriptions.forMimeType(QStringLiteral("inode/blockdevice"));
    case S_IFIFO:
        return descriptions.forMimeType(QStringLiteral("inode/fifo"));
    case S_IFSOCK:
        return descriptions.forMimeType(QStringLiteral("inode/socket"));
    }
    return {};
}

ResourceValues valuesFrom(const struct statx &status, const QString &name, bool hidden,
                          TypeDescriptions::Memo &descriptions)
{
    ResourceValues values;
    values.isDirectory = S_ISDIR(status.stx_mode);
    values.isHidden = hidden;
    values.localizedName = name;
    values.contentModificationDate = dateFrom(status.stx_mtime, status.stx_mask & STATX_MTIME);
    values.addedToDirectoryDate = dateFrom(status.stx_ctime, status.stx_mask & STATX_CTIME);
    if (S_ISREG(status.stx_mode) && (status.stx_mask & STATX_SIZE)) {
        values.totalFileSize = static_cast<qint64>(status.stx_size);
        values.fileSize = values.totalFileSize;
    }
    if (auto description = descriptionFor(status.stx_mode, name, descriptions);
        !description.isEmpty())
        values.localizedTypeDescription = std::move(description);
    return values;
}

// The names listed in a folder's ".hidden" file, one a line, as raw bytes.
QSet<QByteArray> hiddenNames(int dirfd)
{
    // Non-blocking, so that a FIFO of that name cannot stall the listing.
    Descriptor file(::openat(dirfd, ".hidden", O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > maximumHiddenFileSize)
        return {};
    QByteArray contents(info.st_size, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < contents.size()) {
        const auto count = ::read(file.get(), contents.data() + filled, contents.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += count;
    }
    contents.truncate(filled);
    QSet<QByteArray> names;
    for (const auto &line : contents.split('\n')) {
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

// Every name of an open folder but "." and "..", packed into one buffer.
struct NameList
{
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> ranges;
    bool hasHiddenFile{ false };
};

// Takes over the descriptor, which it closes.
Status readNames(int dirfd, NameList &list)
{
    DIR *dir = ::fdopendir(dirfd);
    if (!dir) {
        const int error = errno;
        ::close(dirfd);
        return systemError(error);
    }
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        const size_t length = std::strlen(name);
        list.ranges.emplace_back(list.bytes.size(), length);
        list.bytes.append(name, length + 1);
        list.hasHiddenFile = list.hasHiddenFile || std::strcmp(name, ".hidden") == 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        return systemError(error);
    return Status::success();
}

} // namespace

namespace {

FileSystem::Spread currentSpread;

} // namespace

FileSystem::Spread FileSystem::spread()
{
    return currentSpread;
}

FileSystem::Spread FileSystem::setSpread(Spread spread)
{
    spread.threshold = std::max<qsizetype>(spread.threshold, 0);
    spread.minimumBatch = std::max<qsizetype>(spread.minimumBatch, 1);
    return std::exchange(currentSpread, spread);
}

FileSystem::Split FileSystem::splitFor(qsizetype names)
{
    Split split;
    if (names <= 0)
        return split;
    if (names < currentSpread.threshold) {
        split.batchSize = names;
        split.batches = 1;
        return split;
    }
    // Batches small enough that the threads finish together (a free thread
    // takes the next one), large enough that each costs little besides its
    // items; never more than a batch number holds.
    split.threads = std::clamp(BackgroundWork::pool().maxThreadCount(), 1, maximumThreads);
    split.batchSize = std::max({ currentSpread.minimumBatch,
                                 names / (qsizetype(split.threads) * batchesPerThread) + 1,
                                 names / maximumBatches + 1 });
    split.batches = (names + split.batchSize - 1) / split.batchSize;
    return split;
}

Result<QList<FileSystem::Item>> FileSystem::contentsOfDirectory(const QUrl &folder,
                                                                ListingOptions options,
                                                                const NameFilter &includes)
{
    auto batches = gatherContents<QList<Item>>(
            folder, options, includes,
            [](QList<Item> &batch, Item &&item) { batch.append(std::move(item)); });
    if (!batches)
        return batches.failure();
    QList<Item> items;
    for (auto &batch : *batches)
        items.append(std::move(batch));
    return items;
}

Status FileSystem::visitContents(const QUrl &folder, ListingOptions options,
                                 const NameFilter &includes,
                                 const std::function<void(qsizetype batches)> &prepare,
                                 const std::function<void(qsizetype batch, Item &&item)> &visit)
{
    if (!folder.isLocalFile())
        return notLocal(folder);
    auto folderPath = folder.toLocalFile();
    if (!folderPath.endsWith(u'/'))
        folderPath += u'/';
    Descriptor fd(
            ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError(errno);
    // The stream takes over the descriptor; a duplicate stays open for the
    // status calls, which resolve names relative to the folder itself.
    Descriptor statusFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (statusFd.get() < 0)
        return systemError(errno);
    NameList names;
    if (const auto read = readNames(fd.release(), names); !read)
        return read;

    const auto hidden = names.hasHiddenFile ? hiddenNames(statusFd.get()) : QSet<QByteArray>();
    const bool skipsHidden = options.testFlag(ListingOption::skipsHiddenFiles);
    const auto count = qsizetype(names.ranges.size());

    const auto split = splitFor(count);
    const auto batchSize = split.batchSize;
    prepare(split.batches);

    const auto readBatch = [&](qsizetype batch) {
        // Each batch has its own folder URL, path and memo of descriptions,
        // so that the threads share nothing they write, not even reference
        // counts. Items set only their path on a copy of the folder's URL,
        // which costs a third of building each URL from its path. Setting the
        // path in the tolerant mode after escaping "%" is exactly what
        // fromLocalFile does.
        const auto base = QUrl::fromLocalFile(folderPath);
        const auto basePath = base.path().replace(u'%', QLatin1String("%25"));
        TypeDescriptions::Memo descriptions;
        const auto end = std::min(count, (batch + 1) * batchSize);
        for (auto index = batch * batchSize; index < end; ++index) {
            const auto [offset, length] = names.ranges[size_t(index)];
            const char *rawName = names.bytes.data() + offset;
            const bool isHidden
                    = rawName[0] == '.'
                      || (!hidden.isEmpty()
                          && hidden.contains(QByteArray::fromRawData(rawName, qsizetype(length))));
            if (isHidden && skipsHidden)
                continue;

            Item item;
            item.name = QString::fromUtf8(rawName, qsizetype(length));
            if (includes && !includes(item.name))
                continue;
            struct statx info;
            if (status(statusFd.get(), rawName, &info))
                item.values = valuesFrom(info, item.name, isHidden, descriptions);

            QString path;
            path.reserve(basePath.size() + item.name.size() + 4);
            path += basePath;
            path += item.name.contains(u'%')
                            ? QString(item.name).replace(u'%', QLatin1String("%25"))
                            : item.name;
            if (item.values && item.values->isDirectory)
                path += u'/';
            item.url = base;
            item.url.setPath(path, QUrl::TolerantMode);
            visit(batch, std::move(item));
        }
    };
    BackgroundWork::parallelFor(split.batches, split.threads, readBatch);
    return Status::success();
}

Result<ResourceValues> FileSystem::resourceValues(const QUrl &url)
{
    if (!url.isLocalFile())
        return notLocal(url);
    auto path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return notLocal(url);

    const auto slash = path.lastIndexOf(u'/');
    const auto name = slash >= 0 && path.size() > 1 ? path.mid(slash + 1) : path;
    const auto encoded = QFile::encodeName(path);
    struct statx info;
    if (!status(AT_FDCWD, encoded.constData(), &info))
        return systemError(errno);

    bool isHidden = name.startsWith(u'.');
    if (!isHidden && slash >= 0 && path.size() > 1) {
        const auto parent = QFile::encodeName(slash == 0 ? QStringLiteral("/") : path.left(slash));
        Descriptor parentFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (parentFd.get() >= 0)
            isHidden = hiddenNames(parentFd.get()).contains(QFile::encodeName(name));
    }
    TypeDescriptions::Memo descriptions;
    return valuesFrom(info, name, isHidden, descriptions);
}

} // namespace platform
