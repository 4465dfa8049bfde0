#include "settings/DefaultsFile.h"

#include "files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A fold on a worker and a read on the main thread must not interleave:
// the read could take the old document and then miss the journal that the
// fold just removed.
std::mutex g_foldLock;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Error writeFailure(const QString &path, int error)
{
    return fail(QStringLiteral("The settings file %1 could not be written: %2")
                        .arg(path, systemError(error)));
}

QString foldedJournalPath(const QString &path)
{
    return path + QStringLiteral(".journal.old");
}

// One name per process: two instances never write into one temporary file,
// and a killed writer leaves at most one behind.
QString temporaryPath(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName()
           + QStringLiteral(".%1.tmp").arg(::getpid());
}

void removeTemporariesOfDeadWriters(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    const QDir folder(info.path());
    const auto names = folder.entryList({ prefix + QStringLiteral("*.tmp") },
                                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        bool isNumber = false;
        const qint64 pid
                = name.mid(prefix.size(), name.size() - prefix.size() - 4).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

// Writes all of the bytes; false with errno set when the file takes no more.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// The document in place of the old one in one step, on the disk when this
// returns.
Status replaceDocument(const QString &path, int mode, const QByteArray &document)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(temporaryPath(path));
    // Whatever stands at the temporary name (left by an earlier process
    // with this id, or planted there) goes; O_EXCL then makes sure that the
    // document lands in a new regular file.
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return writeFailure(path, errno);
    int error = 0;
    if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0)
        error = errno;
    if (error == 0 && !writeAll(fd, document.constData(), document.size()))
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return writeFailure(path, error);
    }
    if (const int synced = syncFolder(path); synced != 0)
        return writeFailure(path, synced);
    return {};
}

} // namespace

DefaultsFile::DefaultsFile(const QString &path)
    : m_path(path)
{}

DefaultsFile::~DefaultsFile()
{
    closeJournal();
}

void DefaultsFile::setPath(const QString &path)
{
    closeJournal();
    m_path = path;
    m_mode = -1;
    m_lastWritten = std::make_shared<std::atomic<quint64>>(0);
}

QString DefaultsFile::journalPath() const
{
    return m_path + QStringLiteral(".journal");
}

void DefaultsFile::closeJournal()
{
    if (m_journal >= 0)
        ::close(m_journal);
    m_journal = -1;
}

Result<DefaultsFile::Contents> DefaultsFile::read()
{
    Contents contents;
    m_mode = -1;
    if (m_path.isEmpty())
        return contents;
    const std::lock_guard lock(g_foldLock);
    removeTemporariesOfDeadWriters(m_path);
    auto document = RegularFile::read(m_path);
    if (!document)
        return document.failure();
    contents.document = std::move(*document);
    if (contents.document) {
        struct stat status
        {};
        if (::stat(QFile::encodeName(m_path).constData(), &status) == 0)
            m_mode = int(status.st_mode & 07777);
    }
    for (const QString &journal : { foldedJournalPath(m_path), journalPath() }) {
        const auto lines = RegularFile::read(journal);
        if (!lines)
            return fail(QStringLiteral("%1: %2").arg(journal, lines.error()));
        if (!*lines)
            continue;
        const auto split = (*lines)->split('\n');
        // The last piece follows the last line break: empty, or a line cut
        // short by a kill.
        for (qsizetype i = 0; i + 1 < split.size(); ++i) {
            if (!split[i].isEmpty())
                contents.changes.append(split[i]);
        }
    }
    return contents;
}

Status DefaultsFile::append(const QByteArray &line)
{
    if (m_journal < 0) {
        const QByteArray journal = QFile::encodeName(journalPath());
        // O_NONBLOCK: a pipe planted at the name fails instead of waiting.
        const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::open(journal.constData(), flags, 0666);
        if (fd < 0 && errno == ENOENT) {
            QDir().mkpath(QFileInfo(m_path).absolutePath());
            fd = ::open(journal.constData(), flags, 0666);
        }
        if (fd < 0)
            return writeFailure(journalPath(), errno);
        struct stat status
        {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return fail(QStringLiteral("The settings file %1 could not be written: it is not a "
                                       "regular file")
                                .arg(journalPath()));
        }
        if (m_mode >= 0 && status.st_size == 0)
            ::fchmod(fd, mode_t(m_mode));
        // A line that a killed writer left unfinished is ended, so that it
        // stays apart from the changes after it.
        char last = '\n';
        if (status.st_size > 0 && ::pread(fd, &last, 1, status.st_size - 1) != 1)
            last = '\0';
        if (last != '\n' && !writeAll(fd, "\n", 1)) {
            const int error = errno;
            ::close(fd);
            return writeFailure(journalPath(), error);
        }
        m_journal = fd;
    }
    QByteArray record = line;
    record.append('\n');
    if (!writeAll(m_journal, record.constData(), record.size())) {
        const int error = errno;
        // Reopened for the next change, which then starts on a line of its own.
        closeJournal();
        return writeFailure(journalPath(), error);
    }
    return {};
}

Result<QString> DefaultsFile::moveDocumentAside(const QString &suffix)
{
    const QString aside = m_path + suffix;
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0)
        return fail(systemError(errno));
    m_mode = -1;
    return aside;
}

DefaultsFile::Fold DefaultsFile::beginFold()
{
    closeJournal();
    const QByteArray folded = QFile::encodeName(foldedJournalPath(m_path));
    // A journal that an interrupted fold left is folded first; the current
    // one then waits for the next fold. Either way the document written
    // holds both.
    if (::access(folded.constData(), F_OK) != 0)
        ::rename(QFile::encodeName(journalPath()).constData(), folded.constData());
    return { m_path, m_mode, ++m_folds, m_lastWritten };
}

Status DefaultsFile::fold(const Fold &fold, const QByteArray &document)
{
    const std::lock_guard lock(g_foldLock);
    if (fold.lastWritten->load() > fold.number)
        return {};
    if (auto written = replaceDocument(fold.path, fold.mode, document); !written)
        return written;
    fold.lastWritten->store(fold.number);
    const QByteArray folded = QFile::encodeName(foldedJournalPath(fold.path));
    if (::unlink(folded.constData()) != 0 && errno != ENOENT)
        return writeFailure(foldedJournalPath(fold.path), errno);
    return {};
}

} // namespace platform
