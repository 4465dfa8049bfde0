#include "files/RegularFile.h"

#include <QFile>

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

} // namespace

Result<std::optional<QByteArray>> RegularFile::read(const QString &path, qint64 maxBytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK keeps open() from waiting for a writer when the path is a
    // FIFO; on a regular file it changes nothing.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::optional<QByteArray>();
        return fail(systemError(errno));
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{ fd };

    struct stat status
    {};
    if (::fstat(fd, &status) != 0)
        return fail(systemError(errno));
    if (!S_ISREG(status.st_mode))
        return fail(QStringLiteral("Not a regular file"));
    if (status.st_size > maxBytes)
        return fail(QStringLiteral("File too large"));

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
