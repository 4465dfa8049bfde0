/*
 * One stat call fills the whole stamp, so its fields all describe the same file.
 */
#include "files/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

FileStamp FileStamp::of(const QString &path)
{
    struct stat status
    {};
    // Any failure, even a denied folder search, gives the missing-file stamp.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // Values go by position, in the members' declaration order.
    return { true,
             quint64(status.st_dev),
             quint64(status.st_ino),
             qint64(status.st_size),
             qint64(status.st_mtim.tv_sec),
             qint64(status.st_mtim.tv_nsec),
             qint64(status.st_ctim.tv_sec),
             qint64(status.st_ctim.tv_nsec) };
}

} // namespace platform
