#include "images/ImageInfo.h"

#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<QSize> ImageInfo::pixelSize(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status
    {};
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The path may have been swapped for a FIFO since the test above:
    // O_NONBLOCK keeps the open from waiting for a writer, and the status of
    // what was opened decides.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

} // namespace platform
