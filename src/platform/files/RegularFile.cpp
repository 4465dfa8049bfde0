#include "files/RegularFile.h"

#include "files/Descriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Opens a regular file with its status taken from the open descriptor; an
/// invalid descriptor when there is no file at the path.
Result<Descriptor> openRegular(const QString &path, struct stat &status)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Whatever is plainly not a regular file is not even opened: opening a
    // device may do something.
    if (::stat(encoded.constData(), &status) != 0) {
        if (errno == ENOENT)
            return Descriptor();
        return fail(systemError(errno));
    }
    if (!S_ISREG(status.st_mode))
        return fail(QStringLiteral("Not a regular file"));
    // The path may be swapped for a FIFO meanwhile: O_NONBLOCK keeps open()
    // from waiting for a writer, and the status of what was opened decides.
    // On a regular file it changes nothing.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return Descriptor();
        return fail(systemError(errno));
    }
    Descriptor descriptor(fd);
    if (::fstat(fd, &status) != 0)
        return fail(systemError(errno));
    if (!S_ISREG(status.st_mode))
        return fail(QStringLiteral("Not a regular file"));
    return descriptor;
}

} // namespace

Result<std::optional<RegularFile::Opened>> RegularFile::open(const QString &path)
{
    struct stat status
    {};
    auto descriptor = openRegular(path, status);
    if (!descriptor)
        return descriptor.failure();
    if (!descriptor->isValid())
        return std::optional<Opened>();
    const int fd = descriptor->get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Opened opened;
    opened.file = std::make_unique<QFile>();
    if (!opened.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(opened.file->errorString());
    descriptor->release();
    opened.size = qint64(status.st_size);
    opened.modified = qint64(status.st_mtim.tv_sec);
    return std::optional<Opened>(std::move(opened));
}

Result<std::optional<QByteArray>> RegularFile::read(const QString &path, qint64 maxBytes)
{
    struct stat status
    {};
    auto descriptor = openRegular(path, status);
    if (!descriptor)
        return descriptor.failure();
    if (!descriptor->isValid())
        return std::optional<QByteArray>();
    if (status.st_size > maxBytes)
        return fail(QStringLiteral("File too large"));

    const int fd = descriptor->get();
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char buffer[64 * 1024];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(systemError(errno));
        }
        if (count == 0)
            break;
        if (bytes.size() + count > maxBytes)
            return fail(QStringLiteral("File too large"));
        bytes.append(buffer, count);
    }
    return std::optional<QByteArray>(std::move(bytes));
}

bool RegularFile::isRegular(const QString &path)
{
    struct stat status
    {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace platform
