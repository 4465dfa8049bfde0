#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace platform {

/// The desktop's list of recently used files: the XBEL file that GTK and
/// KDE applications keep, $XDG_DATA_HOME/recently-used.xbel.
class RecentlyUsedList
{
public:
    static constexpr qint64 maximumSize = 64 * 1024 * 1024;

    static QString defaultPath();

    /// When each local file was last used: the later of its bookmark's
    /// modified and visited times, by cleaned path. No file gives an empty
    /// list; a file that is not a regular one, or cannot be read, an error.
    /// A damaged list gives what was read before the damage.
    static Result<QHash<QString, QDateTime>> read(const QString &path);
};

} // namespace platform
