/*
 * Lists the subfolders of one folder in a single pass over its directory entries, with the cheap
 * tests first. Dot names, the entry's type and the caller's filter are checked before any status
 * call, and the ".hidden" list is read at most once, when the first subfolder has passed
 * everything else.
 */
#include "files/Subfolders.h"

#include "files/RegularFile.h"

#include <QFile>
#include <QSet>

#include <optional>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

/// A ".hidden" file longer than this is not a list of names.
constexpr qint64 kMaximumHiddenFileSize = 1 << 20;

// The names are kept as raw bytes, to be compared with the directory entry's bytes. A list that is
// missing, unreadable or too long gives an empty set, so it hides nothing and the listing goes on.
QSet<QByteArray> hiddenNames(const QString &folderPath)
{
    const auto read
            = RegularFile::read(folderPath + QStringLiteral("/.hidden"), kMaximumHiddenFileSize);
    if (!read || !read->has_value())
        return {};
    QSet<QByteArray> names;
    for (const QByteArray &line : (*read)->split('\n')) {
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

} // namespace

Result<QStringList> Subfolders::names(const QString &folderPath, bool skipsHidden,
                                      const NameFilter &includes)
{
    DIR *dir = ::opendir(QFile::encodeName(folderPath).constData());
    if (!dir)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int dirfd = ::dirfd(dir);
    std::optional<QSet<QByteArray>> hidden;
    QStringList folders;
    int error = 0;
    while (true) {
        // readdir() returns null both at the end and on an error; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        if (skipsHidden && raw[0] == '.')
            continue;
        // Regular files, pipes, sockets and devices are known without a
        // status call; only links and entries of unknown type need one.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (includes && !includes(name))
            continue;
        if (!isFolder) {
            struct stat status
            {};
            // The flags of 0 make the call follow links. A dangling link fails here and is left
            // out.
            isFolder = ::fstatat(dirfd, raw, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        if (!isFolder)
            continue;
        if (skipsHidden) {
            if (!hidden)
                hidden = hiddenNames(folderPath);
            if (hidden->contains(QByteArray(raw)))
                continue;
        }
        folders.append(name);
    }
    ::closedir(dir);
    if (error != 0)
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    return folders;
}

} // namespace platform
