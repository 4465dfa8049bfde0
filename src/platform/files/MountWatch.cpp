/*
 * Keeps one descriptor open on a mount table and turns its changes into notices. start() opens the
 * file, stores the first set of mount points and then attaches a notifier to the descriptor. Each
 * activation runs tableChanged(), which rereads the table through readMountPoints(), compares it
 * with m_mountPoints and posts the differences. The reads need the descriptor that start() opens.
 */
#include "files/MountWatch.h"

#include "core/FileURL.h"
#include "core/NotificationCenter.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

MountWatch::MountWatch(QString mountInfoPath, Volumes::Sources sources, NotificationCenter *center,
                       QObject *parent)
    : QObject(parent)
    , m_path(std::move(mountInfoPath))
    , m_sources(std::move(sources))
    , m_center(center ? center : &NotificationCenter::workspaceCenter())
{}

MountWatch::~MountWatch()
{
    // The notifier goes first, because it watches the descriptor closed next.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

Status MountWatch::start()
{
    if (m_fd >= 0)
        return Status::success();
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    auto points = readMountPoints(nullptr);
    if (!points) {
        ::close(m_fd);
        // Back to -1, so that start() can be tried again and the destructor does not close the
        // same number twice.
        m_fd = -1;
        return points.failure();
    }
    m_mountPoints = std::move(*points);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountWatch::tableChanged);
    return Status::success();
}

Result<QSet<QString>> MountWatch::readMountPoints(QList<QString> *ordered) const
{
    // Reading the table from its start is also what clears the kernel's
    // change mark, so every wake-up reads it whole.
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    QByteArray text;
    char buffer[16 * 1024];
    while (true) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (count == 0)
            break;
        text.append(buffer, count);
    }
    QSet<QString> points;
    for (const Volume &volume : Volumes::volumes(MountTable::parse(text), m_sources)) {
        const QString point = FileURL::path(volume.url);
        if (ordered)
            ordered->append(point);
        points.insert(point);
    }
    return points;
}

void MountWatch::tableChanged()
{
    QList<QString> ordered;
    auto points = readMountPoints(&ordered);
    // A failed read leaves m_mountPoints alone, so the next change is compared with the last good
    // reading.
    if (!points)
        return;
    QList<QString> gone;
    for (const QString &point : std::as_const(m_mountPoints)) {
        if (!points->contains(point))
            gone.append(point);
    }
    // Points that left have no place in the new table and a set has no fixed order, so they are
    // sorted by path.
    std::sort(gone.begin(), gone.end());
    QList<QString> came;
    for (const QString &point : std::as_const(ordered)) {
        if (!m_mountPoints.contains(point))
            came.append(point);
    }
    // Replaced before posting, so that a receiver asking mountPoints() gets the new state.
    m_mountPoints = std::move(*points);
    for (const QString &point : std::as_const(came))
        m_center->post(Volumes::didMountNotification, FileURL::folderURL(point));
    for (const QString &point : std::as_const(gone))
        m_center->post(Volumes::didUnmountNotification, FileURL::folderURL(point));
}

} // namespace platform
