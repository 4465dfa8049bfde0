#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

/// A real temporary folder in which a test makes files and folders with
/// chosen names, contents and dates.
class TestDir
{
public:
    TestDir();
    /// Gives back permissions a test took away, so the tree can be removed.
    ~TestDir();

    QString path() const { return m_dir.path(); }
    QString path(const QString &relative) const;
    /// The folder's URL with a trailing slash, as listings produce.
    QUrl url() const;
    /// A file URL for a path inside; folders get a trailing slash.
    QUrl url(const QString &relative) const;

    /// Makes a file (and its parent folders); returns its absolute path.
    QString makeFile(const QString &relative, const QByteArray &contents = {});
    QString makeFile(const QString &relative, const QByteArray &contents,
                     const QDateTime &modified);
    QString makeFolder(const QString &relative);
    bool setModified(const QString &relative, const QDateTime &modified);
    bool setPermissions(const QString &relative, unsigned mode);

private:
    QTemporaryDir m_dir;
};

/// A temporary folder on another file system than the path, or none when
/// the machine has no second one (it looks in /dev/shm).
std::unique_ptr<QTemporaryDir> folderOnAnotherFileSystem(const QString &than);

/// Makes every folder below the path readable, writable and searchable again.
void restorePermissions(const QString &path);
