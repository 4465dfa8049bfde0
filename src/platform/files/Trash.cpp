#include "files/Trash.h"

#include "core/FileURL.h"

#include <QDir>

namespace platform {

std::optional<QUrl> Trash::filesFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return std::nullopt;
        dataHome = home + QStringLiteral("/.local/share");
    }
    return FileURL::folderURL(QDir::cleanPath(dataHome) + QStringLiteral("/Trash/files"));
}

} // namespace platform
