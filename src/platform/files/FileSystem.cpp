#include "files/FileSystem.h"

#include "core/BackgroundWork.h"
#include "files/TypeDescriptions.h"

#include <QFile>
#include <QSet>
#include <QThreadPool>

#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr unsigned statusMask = STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_SIZE;
// Threads for one listing, beyond which status calls in one folder gain
// little; and batches in flight per thread.
constexpr int maximumThreads = 8;
constexpr qsizetype batchesPerThread = 2;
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

// The names of consecutive entries of a folder, packed into one buffer.
struct NameBatch
{
    qsizetype index{ 0 };
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> ranges;
};

// A folder's entries but "." and "..", read a batch at a time.
class DirectoryStream
{
public:
    // Takes over the descriptor, which it closes.
    explicit DirectoryStream(int fd)
        : m_dir(::fdopendir(fd))
    {
        if (!m_dir) {
            m_error = errno;
            ::close(fd);
        }
    }
    ~DirectoryStream()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    DirectoryStream(const DirectoryStream &) = delete;
    DirectoryStream &operator=(const DirectoryStream &) = delete;

    // Appends up to `count` names; false once the folder has been read to
    // its end or could not be read further.
    bool read(NameBatch &batch, qsizetype count)
    {
        if (!m_dir || m_ended)
            return false;
        for (qsizetype read = 0; read < count;) {
            errno = 0;
            const dirent *entry = ::readdir(m_dir);
            if (!entry) {
                m_error = errno;
                m_ended = true;
                return false;
            }
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const size_t length = std::strlen(name);
            batch.ranges.emplace_back(batch.bytes.size(), length);
            batch.bytes.append(name, length + 1);
            m_hasHiddenFile = m_hasHiddenFile || std::strcmp(name, ".hidden") == 0;
            ++read;
        }
        return true;
    }

    Status status() const { return m_error != 0 ? Status(systemError(m_error)) : Status(); }
    bool hasHiddenFile() const { return m_hasHiddenFile; }

private:
    DIR *m_dir{ nullptr };
    int m_error{ 0 };
    bool m_ended{ false };
    bool m_hasHiddenFile{ false };
};

// Batches of names on their way from the thread that reads the folder to
// the threads that read the names' status, in the order they were read.
class BatchQueue
{
public:
    void push(std::unique_ptr<NameBatch> batch)
    {
        {
            std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
        }
        m_changed.notify_one();
    }

    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }

    // The next batch, waiting for one while the folder is being read; null
    // once every batch has been taken.
    NameBatch *take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_next < m_batches.size() || m_closed; });
        return m_next < m_batches.size() ? m_batches[m_next++].get() : nullptr;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<NameBatch>> m_batches;
    size_t m_next{ 0 };
    bool m_closed{ false };
};

QString folderPathOf(const QUrl &folder)
{
    auto path = folder.toLocalFile();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

FileSystem::Spread currentSpread;

} // namespace

FileSystem::ItemURLs::ItemURLs(const QUrl &folder)
    : m_folderPath(folderPathOf(folder))
    , m_base(QUrl::fromLocalFile(m_folderPath))
    , m_basePath(m_base.path().replace(u'%', QLatin1String("%25")))
{}

FileSystem::ItemURLs::ItemURLs(const ItemURLs &other)
    : m_folderPath(other.m_folderPath.constData(), other.m_folderPath.size())
    , m_base(QUrl::fromLocalFile(m_folderPath))
    , m_basePath(m_base.path().replace(u'%', QLatin1String("%25")))
{}

QUrl FileSystem::ItemURLs::url(QStringView name, bool isDirectory) const
{
    // Setting the path of a copy of the folder's URL in the tolerant mode,
    // after escaping "%", is exactly what fromLocalFile does, at a third of
    // its cost.
    QString path;
    path.reserve(m_basePath.size() + name.size() + 4);
    path += m_basePath;
    if (name.contains(u'%'))
        path += name.toString().replace(u'%', QLatin1String("%25"));
    else
        path += name;
    if (isDirectory)
        path += u'/';
    QUrl url = m_base;
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

FileSystem::Spread FileSystem::spread()
{
    return currentSpread;
}

FileSystem::Spread FileSystem::setSpread(Spread spread)
{
    spread.threshold = std::max<qsizetype>(spread.threshold, 0);
    spread.batch = std::max<qsizetype>(spread.batch, 1);
    return std::exchange(currentSpread, spread);
}

int FileSystem::parallelThreads()
{
    return std::clamp(BackgroundWork::pool().maxThreadCount(), 1, maximumThreads);
}

FileSystem::Split FileSystem::splitFor(qsizetype names)
{
    Split split;
    if (names <= 0)
        return split;
    // With one core there is nothing to spread over.
    const auto threads = parallelThreads();
    if (names < currentSpread.threshold || threads == 1) {
        split.batchSize = names;
        split.batches = 1;
        return split;
    }
    split.threads = threads;
    split.batchSize = currentSpread.batch;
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
                                 const NameFilter &includes, const BatchStart &startBatch)
{
    if (!folder.isLocalFile())
        return notLocal(folder);
    const ItemURLs urls(folder);
    Descriptor fd(::open(QFile::encodeName(urls.folderPath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError(errno);
    // The stream takes over the descriptor; a duplicate stays open for the
    // status calls, which resolve names relative to the folder itself.
    Descriptor statusFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (statusFd.get() < 0)
        return systemError(errno);
    DirectoryStream stream(fd.release());
    if (const auto opened = stream.status(); !opened)
        return opened;

    const bool skipsHidden = options.testFlag(ListingOption::skipsHiddenFiles);
    const bool makesURLs = !options.testFlag(ListingOption::skipsItemURLs);
    QSet<QByteArray> hidden;
    const auto readNames = [&](const NameBatch &names, const std::function<void(Item &&)> &visit,
                               TypeDescriptions::Memo &descriptions, const ItemURLs &itemURLs) {
        for (const auto &[offset, length] : names.ranges) {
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
            if (makesURLs)
                item.url = itemURLs.url(item.name, item.values && item.values->isDirectory);
            visit(std::move(item));
        }
    };

    // The first names decide the road: a folder that ends before the
    // threshold is one batch on this thread, and so is every folder when
    // there is one core.
    auto spread = currentSpread;
    const auto threads = parallelThreads();
    if (threads == 1)
        spread.threshold = std::numeric_limits<qsizetype>::max();
    std::vector<std::unique_ptr<NameBatch>> first;
    qsizetype count = 0;
    bool more = true;
    while (more && count < spread.threshold) {
        auto batch = std::make_unique<NameBatch>();
        batch->index = qsizetype(first.size());
        more = stream.read(*batch, std::min(spread.batch, spread.threshold - count));
        count += qsizetype(batch->ranges.size());
        first.push_back(std::move(batch));
    }
    if (const auto read = stream.status(); !read)
        return read;
    if (!more) {
        if (stream.hasHiddenFile())
            hidden = hiddenNames(statusFd.get());
        if (count == 0)
            return Status::success();
        const auto visit = startBatch(0, count);
        TypeDescriptions::Memo descriptions;
        for (const auto &batch : first)
            readNames(*batch, visit, descriptions, urls);
        return Status::success();
    }

    // A large folder: one thread goes on reading names, and every thread,
    // that one when it is done, reads the status of batch after batch as
    // they come. A ".hidden" file may be among the names not yet read.
    hidden = hiddenNames(statusFd.get());
    BatchQueue queue;
    auto batches = qsizetype(0);
    for (auto &batch : first) {
        if (!batch->ranges.empty()) {
            batch->index = batches++;
            queue.push(std::move(batch));
        }
    }
    BackgroundWork::parallelFor(threads, threads, [&](qsizetype part) {
        if (part == 0) {
            while (more) {
                auto batch = std::make_unique<NameBatch>();
                // Batches grow with the folder, up to a size whose last
                // batch still ends soon after the others.
                more = stream.read(*batch, std::clamp(count / batchesPerThread / threads,
                                                      spread.batch, spread.batch * 8));
                count += qsizetype(batch->ranges.size());
                if (!batch->ranges.empty()) {
                    batch->index = batches++;
                    queue.push(std::move(batch));
                }
            }
            queue.close();
        }
        while (const auto *batch = queue.take()) {
            // Each batch has its own memo of descriptions and maker of
            // URLs, so that the threads share nothing they write, not even
            // reference counts.
            TypeDescriptions::Memo descriptions;
            const ItemURLs itemURLs(urls);
            readNames(*batch, startBatch(batch->index, qsizetype(batch->ranges.size())),
                      descriptions, itemURLs);
        }
    });
    return stream.status();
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
