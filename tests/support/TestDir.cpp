/*
 * Gives a test a temporary folder, with helpers that make files and folders in it and set their
 * times and permissions. The relative names they take are resolved by path() against the one
 * folder in m_dir, whose contents are made accessible again before it goes away.
 */
#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

TestDir::TestDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/quaddle-dir-XXXXXX"))
{}

TestDir::~TestDir()
{
    // Runs before m_dir is destroyed and removes the tree, which could fail on a folder the test
    // had made unwritable.
    restorePermissions(path());
}

std::unique_ptr<QTemporaryDir> folderOnAnotherFileSystem(const QString &than)
{
    auto other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quaddle-XXXXXX"));
    struct stat a
    {};
    struct stat b
    {};
    // Null also when the folder could not be made or either path cannot be examined.
    if (!other->isValid() || ::stat(QFile::encodeName(other->path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(than).constData(), &b) != 0 || a.st_dev == b.st_dev)
        return nullptr;
    return other;
}

void restorePermissions(const QString &path)
{
    // Comes before the listing, since a folder without read permission cannot be listed.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner
                                        | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDir dir(path);
    for (const auto &info :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // A link is skipped because following it could lead outside the tree or back into it.
        if (!info.isSymLink())
            restorePermissions(info.absoluteFilePath());
    }
}

QString TestDir::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QUrl TestDir::url() const
{
    return QUrl::fromLocalFile(path() + QLatin1Char('/'));
}

QUrl TestDir::url(const QString &relative) const
{
    auto full = path(relative);
    // The slash depends on what is on disk, so a folder must exist before its URL is asked for.
    if (QFileInfo(full).isDir() && !full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return QUrl::fromLocalFile(full);
}

QString TestDir::makeFile(const QString &relative, const QByteArray &contents)
{
    const auto full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return full;
}

QString TestDir::makeFile(const QString &relative, const QByteArray &contents,
                          const QDateTime &modified)
{
    const auto full = makeFile(relative, contents);
    // Set after the contents, as writing would renew the time.
    setModified(relative, modified);
    return full;
}

QString TestDir::makeFolder(const QString &relative)
{
    const auto full = path(relative);
    QDir().mkpath(full);
    return full;
}

bool TestDir::setModified(const QString &relative, const QDateTime &modified)
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        // Folders cannot be opened for writing; use utimensat instead.
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = modified.toSecsSinceEpoch();
        // The milliseconds of the given time are dropped here, and the access time is set along
        // with the modification time.
        times[0].tv_nsec = times[1].tv_nsec = 0;
        return ::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, 0) == 0;
    }
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

bool TestDir::setPermissions(const QString &relative, unsigned mode)
{
    return ::chmod(QFile::encodeName(path(relative)).constData(), mode) == 0;
}
