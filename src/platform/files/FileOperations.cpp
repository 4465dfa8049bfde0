#include "files/FileOperations.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Every step below answers 0 on success or the error number of what failed,
// taken at once, so that clean-up after a failure cannot change the error.

constexpr mode_t kPermissionBits = 0777;
constexpr size_t kCopyBufferSize = 256 * 1024;
constexpr int kTemporaryNameAttempts = 100;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

int lastError()
{
    return errno != 0 ? errno : EIO;
}

QByteArray child(const QByteArray &folder, const char *name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    return path + name;
}

QByteArray parentOf(const QByteArray &path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : trimmed.left(slash);
}

bool exists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

/// A hidden name in the folder that holds the path, for building an item
/// before it takes its final name. Short, so that it fits wherever the
/// final name fits.
QByteArray temporarySibling(const QByteArray &path)
{
    const quint64 random = QRandomGenerator::global()->generate64();
    return child(parentOf(path),
                 ".quaddle-" + QByteArray::number(random, 36).rightJustified(13, '0'));
}

/// The names in a folder, without "." and "..".
int listFolder(const QByteArray &path, std::vector<QByteArray> &names)
{
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return lastError();
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

int writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int copyContents(int in, int out)
{
    std::vector<char> buffer(kCopyBufferSize);
    while (true) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            return 0;
        if (const int error = writeAll(out, buffer.data(), static_cast<size_t>(got)))
            return error;
    }
}

/// Closes the descriptor; the first error of the writes or of the close.
int closeAfter(int fd, int error)
{
    if (::close(fd) != 0 && error == 0)
        return lastError();
    return error;
}

int copyFile(const QByteArray &from, const QByteArray &to, const struct stat &info, bool &created)
{
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return lastError();
    // O_EXCL also refuses a dangling link at the target, which O_CREAT alone
    // would follow and create a file wherever the link points.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = lastError();
        ::close(in);
        return error;
    }
    created = true;
    int error = copyContents(in, out);
    if (error == 0 && ::fchmod(out, info.st_mode & kPermissionBits) != 0)
        error = lastError();
    if (error == 0) {
        const struct timespec times[2] = { info.st_atim, info.st_mtim };
        ::futimens(out, times);
    }
    error = closeAfter(out, error);
    ::close(in);
    return error;
}

int copyNode(const QByteArray &from, const QByteArray &to, bool &created);

int copyFolder(const QByteArray &from, const QByteArray &to, const struct stat &info, bool &created)
{
    std::vector<QByteArray> names;
    if (const int error = listFolder(from, names))
        return error;
    if (::mkdir(to.constData(), 0700) != 0)
        return lastError();
    created = true;
    for (const auto &name : names) {
        bool childCreated = false;
        if (const int error
            = copyNode(child(from, name.constData()), child(to, name.constData()), childCreated))
            return error;
    }
    if (::chmod(to.constData(), info.st_mode & kPermissionBits) != 0)
        return lastError();
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
    return 0;
}

int copyLink(const QByteArray &from, const QByteArray &to, const struct stat &info, bool &created)
{
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(from.constData(), target.data(), target.size());
    if (length < 0)
        return lastError();
    if (static_cast<size_t>(length) >= target.size())
        return ENAMETOOLONG;
    target[static_cast<size_t>(length)] = '\0';
    if (::symlink(target.data(), to.constData()) != 0)
        return lastError();
    created = true;
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

/// Copies one item; `created` tells whether anything now exists at `to`
/// that this copy made, and so must be removed when the copy fails.
int copyNode(const QByteArray &from, const QByteArray &to, bool &created)
{
    struct stat info;
    if (::lstat(from.constData(), &info) != 0)
        return lastError();
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, info, created);
    if (S_ISDIR(info.st_mode))
        return copyFolder(from, to, info, created);
    if (S_ISLNK(info.st_mode))
        return copyLink(from, to, info, created);
    // Sockets, pipes and devices are not copied.
    return ENOTSUP;
}

/// Removes depth first; `removed` counts what is gone, so a caller can tell
/// a removal that failed at once from one that failed half way.
int removeNode(const QByteArray &path, int &removed)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return lastError();
    if (S_ISDIR(info.st_mode)) {
        std::vector<QByteArray> names;
        if (const int error = listFolder(path, names))
            return error;
        for (const auto &name : names) {
            if (const int error = removeNode(child(path, name.constData()), removed))
                return error;
        }
        if (::rmdir(path.constData()) != 0)
            return lastError();
    } else if (::unlink(path.constData()) != 0) {
        return lastError();
    }
    ++removed;
    return 0;
}

/// Removes what a failed copy made at the path. The copy gave its folders
/// their sources' permissions, and a read-only one would keep what is inside
/// it, so each folder is made ours to empty first: all of it goes anyway.
void removeCopy(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    ::chmod(path.constData(), S_IRWXU);
    std::vector<QByteArray> names;
    (void)listFolder(path, names);
    for (const auto &name : names)
        removeCopy(child(path, name.constData()));
    ::rmdir(path.constData());
}

/// Gives the item the new name, failing with EEXIST when anything is there
/// already (a dangling link too); never replaces.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return lastError();
    // A file system without the no-replace flag (EINVAL also means a folder
    // into itself, which the steps below refuse again). A hard link is made
    // only where no name is, so for a file it is the same guarantee.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST || errno == EXDEV || errno == ENOENT)
        return lastError();
    // Folders, and file systems without hard links: look first, then rename.
    if (exists(to))
        return EEXIST;
    if (::rename(from.constData(), to.constData()) != 0)
        return lastError();
    return 0;
}

/// Builds the copy under a hidden name beside the target and then gives it
/// the target's name, so that the name only ever holds a whole copy: a copy
/// that fails, or a process that dies in the middle of one, leaves nothing
/// under it. A failed copy takes its hidden one away again.
int copyIntoPlace(const QByteArray &from, const QByteArray &to)
{
    if (exists(to))
        return EEXIST;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray temporary = temporarySibling(to);
        bool created = false;
        int error = copyNode(from, temporary, created);
        if (error == EEXIST && !created)
            continue; // that hidden name is taken: another one
        if (error == 0) {
            error = renameNoReplace(temporary, to);
            if (error == 0)
                return 0;
        }
        removeCopy(temporary);
        return error;
    }
    return EEXIST;
}

/// Whether every folder a removal of the item has to change lets us: its
/// parent and, for a folder, each folder inside it.
bool looksRemovable(const QByteArray &path)
{
    // The effective rights decide what the removal may do, so they are what
    // is checked (plain access() asks about the real user).
    if (::faccessat(AT_FDCWD, parentOf(path).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return true;
    std::vector<QByteArray> names;
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK | X_OK, AT_EACCESS) != 0
        || listFolder(path, names) != 0)
        return false;
    for (const auto &name : names) {
        const QByteArray inner = child(path, name.constData());
        struct stat innerInfo;
        if (::lstat(inner.constData(), &innerInfo) == 0 && S_ISDIR(innerInfo.st_mode)
            && !looksRemovable(inner))
            return false;
    }
    return true;
}

int moveAcrossFileSystems(const QByteArray &from, const QByteArray &to)
{
    if (!looksRemovable(from))
        return EACCES;
    if (const int error = copyIntoPlace(from, to))
        return error;
    int removed = 0;
    const int error = removeNode(from, removed);
    if (error != 0 && removed == 0) {
        // The source is whole: take the copy back, as if nothing happened.
        removeCopy(to);
    }
    return error;
}

int move(const QByteArray &from, const QByteArray &to)
{
    const int error = renameNoReplace(from, to);
    if (error == EXDEV)
        return moveAcrossFileSystems(from, to);
    return error;
}

/// Writes the bytes under a hidden name beside the path, then gives the
/// file its name without replacing anything.
int writeIntoPlace(const QByteArray &path, const QByteArray &bytes)
{
    if (exists(path))
        return EEXIST;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray temporary = temporarySibling(path);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return lastError();
        }
        int error = closeAfter(fd,
                               writeAll(fd, bytes.constData(), static_cast<size_t>(bytes.size())));
        if (error == 0)
            error = renameNoReplace(temporary, path);
        if (error != 0)
            ::unlink(temporary.constData());
        return error;
    }
    return EEXIST;
}

Status result(int error)
{
    if (error != 0)
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

} // namespace

bool FileOperations::itemExists(const QString &path)
{
    return exists(encoded(path));
}

Status FileOperations::createFile(const QString &path, const QByteArray &bytes)
{
    return result(writeIntoPlace(encoded(path), bytes));
}

Status FileOperations::copyItem(const QString &from, const QString &to)
{
    return result(copyIntoPlace(encoded(from), encoded(to)));
}

Status FileOperations::moveItem(const QString &from, const QString &to)
{
    return result(move(encoded(from), encoded(to)));
}

Status FileOperations::removeItem(const QString &path)
{
    int removed = 0;
    return result(removeNode(encoded(path), removed));
}

} // namespace platform
