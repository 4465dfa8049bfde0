#include "desktop/ReadAccess.h"

#include "core/FileURL.h"
#include "desktop/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

/// The path's folders from the root down, then the path itself.
QStringList steps(const QString &path)
{
    QStringList list;
    QString walked;
    for (const QString &part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + part;
        list.append(walked);
    }
    return list;
}

} // namespace

std::optional<QString> ReadAccess::blockingItem(const QString &path)
{
    // Asking the kernel to do what reading needs, rather than comparing
    // permission bits, gives the right answer for ACLs and capabilities too.
    QString folder = QStringLiteral("/");
    for (const QString &step : steps(path)) {
        struct stat status
        {};
        if (::stat(QFile::encodeName(step).constData(), &status) != 0)
            return errno == EACCES ? std::optional<QString>(folder) : std::nullopt;
        folder = step;
    }
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    return errno == EACCES ? std::optional<QString>(QDir::cleanPath(path)) : std::nullopt;
}

QString ReadAccess::showBlockingItem(const QString &path)
{
    QString shown;
    if (const auto blocking = blockingItem(path)) {
        shown = *blocking;
    } else {
        shown = QDir::cleanPath(path);
        while (shown != QLatin1String("/") && !QFileInfo::exists(shown))
            shown = FileURL::parentPath(shown);
    }
    Workspace::activateFileViewerSelecting({ QUrl::fromLocalFile(shown) });
    return shown;
}

} // namespace platform
