/*
 * Resolves the XDG base folders straight from the environment, caching nothing. One helper handles
 * a single folder and another a colon-separated list; the public functions supply just the
 * variable and its default.
 */
#include "core/BaseDirectories.h"

#include <QDir>

namespace platform {

namespace {

QString folderVariable(const char *variable, const char *underHome)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable reads as an empty string, which is not absolute, so it takes the default
    // too.
    if (QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1String(underHome);
}

QStringList folderListVariable(const char *variable, const QStringList &fallback)
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable(variable).split(QLatin1Char(':'))) {
        // Entries are judged one by one: "/a:b::/c" keeps /a and /c. The fallback applies only
        // when none is left.
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

QString BaseDirectories::configHome()
{
    return folderVariable("XDG_CONFIG_HOME", "/.config");
}

QString BaseDirectories::dataHome()
{
    return folderVariable("XDG_DATA_HOME", "/.local/share");
}

QString BaseDirectories::cacheHome()
{
    return folderVariable("XDG_CACHE_HOME", "/.cache");
}

QStringList BaseDirectories::configDirs()
{
    return folderListVariable("XDG_CONFIG_DIRS", { QStringLiteral("/etc/xdg") });
}

QStringList BaseDirectories::dataDirs()
{
    return folderListVariable("XDG_DATA_DIRS",
                              { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") });
}

} // namespace platform
