/*
 * Works out where the user's Trash lies and moves items into it by way of a placement function the
 * caller supplies. put() makes both folders, then tries candidate names in turn: it writes the
 * description in info/ to reserve a name, calls the placement for the same name in files/, and
 * removes the description if that fails. The folder locations are derived from the environment on
 * each call, so no state is kept between calls.
 */
#include "files/Trash.h"

#include "core/FileURL.h"
#include "core/Log.h"
#include "files/FileNames.h"
#include "files/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

const QString kInfoExtension = QStringLiteral(".trashinfo");

std::optional<QString> trashFolder()
{
    // An unset variable reads as an empty string, which is not an absolute path, so it takes the
    // HOME branch like a relative one.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return std::nullopt;
        dataHome = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(dataHome) + QStringLiteral("/Trash");
}

/// Makes the folder and those above it; the Trash's own are for the user
/// alone.
Status makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return {};
    // Climbs until it meets an existing folder or a path that is its own parent, then creates the
    // missing ones on the way back down.
    const QString parent = FileURL::parentPath(path);
    if (parent != path) {
        if (const Status made = makeFolder(parent); !made)
            return made;
    }
    // EEXIST counts as success, since another thread or process may have made the folder after the
    // check above.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return Error{ QString::fromLocal8Bit(std::strerror(errno)) };
    return {};
}

/// The n-th name tried for the item: the name itself, then "base n.ext",
/// each short enough that its description's name fits too.
QString candidateName(const QString &name, int n)
{
    // The last dot splits the name, unless it is the first or last character. For n = 2,
    // "a.tar.gz" becomes "a.tar 2.gz" and ".profile" becomes ".profile 2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    const QString suffix = n == 1 ? QString() : QLatin1Char(' ') + QString::number(n);
    // Room is counted in UTF-8 bytes. ".trashinfo" takes 10 and " 2" takes 2, so the second
    // candidate has kMaximumBytes - 12 left for base and extension.
    const qsizetype nameRoom
            = FileNames::kMaximumBytes - kInfoExtension.size() - suffix.toUtf8().size();
    const qsizetype room = nameRoom - extension.toUtf8().size();
    // The extension alone fills the room, so base and extension are cut as one text and the number
    // goes at the end.
    if (room <= 0)
        return FileNames::utf8Prefix(base + extension, nameRoom) + suffix;
    return FileNames::utf8Prefix(base, room) + suffix + extension;
}

} // namespace

std::optional<QUrl> Trash::filesFolder()
{
    const auto trash = trashFolder();
    if (!trash)
        return std::nullopt;
    return FileURL::folderURL(*trash + QStringLiteral("/files"));
}

std::optional<QString> Trash::infoFolder()
{
    const auto trash = trashFolder();
    if (!trash)
        return std::nullopt;
    return *trash + QStringLiteral("/info");
}

bool Trash::isFilesFolder(const QUrl &folder)
{
    const auto files = filesFolder();
    if (!files || !folder.isLocalFile())
        return false;
    const QString path = FileURL::standardizedPath(folder);
    const QString filesPath = FileURL::path(*files);
    if (path == filesPath)
        return true;
    // The canonical path is empty for a folder that does not exist. Without the emptiness test,
    // two missing folders would compare as equal.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(filesPath).canonicalFilePath();
}

QByteArray Trash::infoText(const QString &originalPath, const QDateTime &deletionDate)
{
    // The path's bytes as the file system holds them, escaped as URLs
    // escape them with "/" left as it is.
    const QByteArray path = QFile::encodeName(originalPath).toPercentEncoding("/");
    // The path "/tmp/a b" gives the line "Path=/tmp/a%20b"; the date carries no zone.
    const QByteArray date
            = deletionDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toUtf8();
    return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + date + "\n";
}

Result<QString> Trash::put(const QString &originalPath, const QDateTime &deletionDate,
                           const Placement &place)
{
    const auto files = filesFolder();
    const auto info = infoFolder();
    if (!files || !info)
        return Error{ QStringLiteral("There is no home folder to hold a Trash.") };
    const QString filesPath = FileURL::path(*files);
    for (const QString &folder : { filesPath, *info }) {
        if (const Status made = makeFolder(folder); !made)
            return made.failure();
    }
    const QString name = QFileInfo(originalPath).fileName();
    const QByteArray description = infoText(originalPath, deletionDate);
    for (int n = 1; n <= kNameAttempts; ++n) {
        const QString candidate = candidateName(name, n);
        const QString destination = FileURL::appending(filesPath, candidate);
        const QString infoPath = FileURL::appending(*info, candidate + kInfoExtension);
        if (FileOperations::itemExists(destination))
            continue;
        // The description appears only whole and never over another one,
        // so whoever writes it first owns the name.
        if (const Status written = FileOperations::createFile(infoPath, description); !written) {
            // An existing description means that the name is taken, so the next one is tried.
            // Other failures, such as a full disk, would recur with each name and end the attempt.
            if (FileOperations::itemExists(infoPath))
                continue;
            return written.failure();
        }
        const Status placed = place(destination);
        if (placed)
            return destination;
        // A description must not stay behind without its item. If removing it fails, that is only
        // logged, and the outcome of the placement still decides what happens next.
        if (const Status removed = FileOperations::removeItem(infoPath); !removed)
            log(QStringLiteral("[Quaddle] removing ") + infoPath + QStringLiteral(" failed: ")
                + removed.error());
        // Something took the name in files/ meanwhile: the next one.
        if (FileOperations::itemExists(destination))
            continue;
        return placed.failure();
    }
    return Error{ QStringLiteral("The Trash has no free name for “%1”.").arg(name) };
}

} // namespace platform
