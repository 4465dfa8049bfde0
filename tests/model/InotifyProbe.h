#pragma once

#include "core/BackgroundWork.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/ioctl.h>
#include <unistd.h>

/// Looks at the process's own descriptors from outside the code under test:
/// which inotify instances are open, and whether one still holds unread
/// events.
namespace InotifyProbe {

inline QSet<int> openInstances()
{
    // Descriptors are closed on a worker; the ones already handed over count
    // as closed.
    platform::BackgroundWork::waitForDone();
    QSet<int> result;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const auto &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64]{};
        const auto path = QFile::encodeName(fds.filePath(name));
        const auto length = ::readlink(path.constData(), target, sizeof target - 1);
        if (length > 0 && QByteArray(target, length) == "anon_inode:inotify")
            result.insert(name.toInt());
    }
    return result;
}

/// The instances opened since the earlier snapshot.
inline QSet<int> openedSince(const QSet<int> &before)
{
    return openInstances() - before;
}

inline int unreadBytes(int descriptor)
{
    int bytes = 0;
    return ::ioctl(descriptor, FIONREAD, &bytes) == 0 ? bytes : -1;
}

} // namespace InotifyProbe
