#pragma once

#include "core/Result.h"
#include "files/Volumes.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform {

class NotificationCenter;

/// Watches a mount table and posts Volumes' mount and unmount notices for
/// the shown volumes that appear in it or leave it. The kernel marks a
/// mountinfo file as having an exceptional condition whenever the table
/// changes; the main loop waits for that on the open file, so nothing polls.
class MountWatch : public QObject
{
    Q_OBJECT

public:
    /// Posts on the workspace center unless told another.
    MountWatch(QString mountInfoPath, Volumes::Sources sources,
               NotificationCenter *center = nullptr, QObject *parent = nullptr);
    ~MountWatch() override;

    /// Opens the table, reads what is mounted now and starts watching.
    Status start();

    /// The mount points of the shown volumes as last read.
    const QSet<QString> &mountPoints() const { return m_mountPoints; }

    /// Reads the table again and posts a notice for each shown mount point
    /// that came or went, in the table's order; mounts first, then unmounts.
    void tableChanged();

private:
    Result<QSet<QString>> readMountPoints(QList<QString> *ordered) const;

    QString m_path;
    Volumes::Sources m_sources;
    NotificationCenter *m_center{ nullptr };
    int m_fd{ -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
    QSet<QString> m_mountPoints;
};

} // namespace platform
