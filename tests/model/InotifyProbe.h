#pragma once

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/ioctl.h>
#include <unistd.h>

/// Looks at the process's own descriptors from outside the code under test:
/// which folders its inotify instances watch, and whether an instance still
/// holds unread events.
namespace InotifyProbe {

/// One kernel watch: the instance's descriptor and the watch's number in it.
inline quint64 watchKey(int instance, int watch)
{
    return (quint64(quint32(instance)) << 32) | quint32(watch);
}

inline int instanceOf(quint64 watch)
{
    return int(watch >> 32);
}

/// Every watch of every inotify instance the process has open, as the kernel
/// lists them in the instances' fdinfo.
inline QSet<quint64> openWatches()
{
    QSet<quint64> result;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const auto &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64]{};
        const auto path = QFile::encodeName(fds.filePath(name));
        const auto length = ::readlink(path.constData(), target, sizeof target - 1);
        if (length <= 0 || QByteArray(target, length) != "anon_inode:inotify")
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + name);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        // "inotify wd:1 ino:... sdev:... mask:...", the numbers in hex.
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (!line.startsWith("inotify wd:"))
                continue;
            const QByteArray number = line.mid(11, line.indexOf(' ', 11) - 11);
            bool ok = false;
            const int watch = number.toInt(&ok, 16);
            if (ok)
                result.insert(watchKey(name.toInt(), watch));
        }
    }
    return result;
}

/// The watches added since the earlier snapshot.
inline QSet<quint64> openedSince(const QSet<quint64> &before)
{
    return openWatches() - before;
}

inline int unreadBytes(int descriptor)
{
    int bytes = 0;
    return ::ioctl(descriptor, FIONREAD, &bytes) == 0 ? bytes : -1;
}

} // namespace InotifyProbe
