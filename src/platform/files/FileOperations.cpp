#include "files/FileOperations.h"

#include <QFile>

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

constexpr mode_t kPermissionBits = 0777;
constexpr size_t kCopyBufferSize = 256 * 1024;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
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

/// The names in a folder, without "." and "..".
bool listFolder(const QByteArray &path, std::vector<QByteArray> &names)
{
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool copyContents(int in, int out)
{
    std::vector<char> buffer(kCopyBufferSize);
    while (true) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(out, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

bool copyFile(const QByteArray &from, const QByteArray &to, const struct stat &info, bool &created)
{
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL also refuses a dangling link at the target, which O_CREAT alone
    // would follow and create a file wherever the link points.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    created = true;
    bool ok = copyContents(in, out);
    ok = ok && ::fchmod(out, info.st_mode & kPermissionBits) == 0;
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(out, times);
    ok = (::close(out) == 0) && ok;
    ::close(in);
    return ok;
}

bool copyNode(const QByteArray &from, const QByteArray &to, bool &created);

bool copyFolder(const QByteArray &from, const QByteArray &to, const struct stat &info,
                bool &created)
{
    std::vector<QByteArray> names;
    if (!listFolder(from, names))
        return false;
    if (::mkdir(to.constData(), 0700) != 0)
        return false;
    created = true;
    for (const auto &name : names) {
        bool childCreated = false;
        if (!copyNode(child(from, name.constData()), child(to, name.constData()), childCreated))
            return false;
    }
    if (::chmod(to.constData(), info.st_mode & kPermissionBits) != 0)
        return false;
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
    return true;
}

bool copyLink(const QByteArray &from, const QByteArray &to, const struct stat &info, bool &created)
{
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(from.constData(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
        return false;
    target[static_cast<size_t>(length)] = '\0';
    if (::symlink(target.data(), to.constData()) != 0)
        return false;
    created = true;
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

/// Copies one item; `created` tells whether anything now exists at `to`
/// that this copy made, and so must be removed when the copy fails.
bool copyNode(const QByteArray &from, const QByteArray &to, bool &created)
{
    struct stat info;
    if (::lstat(from.constData(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, info, created);
    if (S_ISDIR(info.st_mode))
        return copyFolder(from, to, info, created);
    if (S_ISLNK(info.st_mode))
        return copyLink(from, to, info, created);
    // Sockets, pipes and devices are not copied.
    return false;
}

/// Removes depth first; `removed` counts what is gone, so a caller can tell
/// a removal that failed at once from one that failed half way.
bool removeNode(const QByteArray &path, int &removed)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode)) {
        std::vector<QByteArray> names;
        if (!listFolder(path, names))
            return false;
        for (const auto &name : names) {
            if (!removeNode(child(path, name.constData()), removed))
                return false;
        }
        if (::rmdir(path.constData()) != 0)
            return false;
    } else if (::unlink(path.constData()) != 0) {
        return false;
    }
    ++removed;
    return true;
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
    listFolder(path, names);
    for (const auto &name : names)
        removeCopy(child(path, name.constData()));
    ::rmdir(path.constData());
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
        || !listFolder(path, names))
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

/// Returns 0, or the errno of the step that failed.
int moveAcrossFileSystems(const QByteArray &from, const QByteArray &to)
{
    if (!looksRemovable(from))
        return EACCES;
    bool created = false;
    errno = 0;
    if (!copyNode(from, to, created)) {
        const int failure = errno ? errno : EIO;
        if (created)
            removeCopy(to);
        return failure;
    }
    int removed = 0;
    errno = 0;
    if (removeNode(from, removed))
        return 0;
    const int failure = errno ? errno : EIO;
    if (removed == 0) {
        // The source is whole: take the copy back, as if nothing happened.
        removeCopy(to);
    }
    return failure;
}

/// The system's description of the error number; EIO when a step failed
/// without setting one.
Status failure(int error)
{
    return fail(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

} // namespace

bool FileOperations::itemExists(const QString &path)
{
    struct stat info;
    return ::lstat(encoded(path).constData(), &info) == 0;
}

Status FileOperations::createFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = encoded(path);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(errno);
    errno = 0;
    bool ok = writeAll(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok)
        return {};
    ::unlink(target.constData());
    return failure(error);
}

Status FileOperations::copyItem(const QString &from, const QString &to)
{
    const QByteArray target = encoded(to);
    bool created = false;
    errno = 0;
    if (copyNode(encoded(from), target, created))
        return {};
    const int error = errno;
    if (created)
        removeCopy(target);
    return failure(error);
}

Status FileOperations::moveItem(const QString &from, const QString &to)
{
    const int error = [&] {
        const QByteArray source = encoded(from);
        const QByteArray target = encoded(to);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE)
            == 0)
            return 0;
        if (errno == EXDEV)
            return moveAcrossFileSystems(source, target);
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return errno;
        // A file system without the no-replace flag: check first, then rename.
        // (EINVAL also means a folder into itself, which rename refuses again.)
        if (itemExists(to))
            return int(EEXIST);
        if (::rename(source.constData(), target.constData()) == 0)
            return 0;
        return errno == EXDEV ? moveAcrossFileSystems(source, target) : errno;
    }();
    if (error != 0)
        return failure(error);
    return {};
}

Status FileOperations::removeItem(const QString &path)
{
    int removed = 0;
    errno = 0;
    if (removeNode(encoded(path), removed))
        return {};
    return failure(errno);
}

} // namespace platform
