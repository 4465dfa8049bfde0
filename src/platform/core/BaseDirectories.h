#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// The user's folders as the freedesktop base directory rules place them:
/// each from its variable when that holds an absolute path, else its
/// default under the home folder. The rules ignore a relative path in a
/// variable, which QStandardPaths would take as it stands. Resolved at each
/// call, so that a changed environment is followed.
class BaseDirectories
{
public:
    /// $XDG_CONFIG_HOME, else ~/.config.
    static QString configHome();
    /// $XDG_DATA_HOME, else ~/.local/share.
    static QString dataHome();
    /// $XDG_CACHE_HOME, else ~/.cache.
    static QString cacheHome();
    /// The absolute folders of $XDG_CONFIG_DIRS, else /etc/xdg.
    static QStringList configDirs();
    /// The absolute folders of $XDG_DATA_DIRS, else /usr/local/share and
    /// /usr/share.
    static QStringList dataDirs();
};

} // namespace platform
