#pragma once

#include "core/Result.h"
#include "files/MountTable.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

/// A mounted volume and the facts the interface shows it by. A fact that
/// could not be learnt is absent.
struct Volume
{
    /// The mount point, as a folder URL with a trailing slash.
    QUrl url;
    /// The file system's label.
    std::optional<QString> name;
    /// The medium can be taken out of its drive (card readers, optical and
    /// floppy drives); a USB disk is not removable but not internal either.
    std::optional<bool> isRemovable;
    /// The disk sits inside the machine rather than on USB or FireWire.
    std::optional<bool> isInternal;
    /// Shown to the user; volumes that are not are left out of the list.
    std::optional<bool> isBrowsable;
    /// False for network file systems.
    std::optional<bool> isLocal;

    bool operator==(const Volume &) const = default;
};

/// The mounted volumes from the mount table, the notices of volumes coming
/// and going, and ejecting them through the disk service (UDisks2).
class Volumes
{
public:
    /// What answers in place of the mount table and the disk service while
    /// one is installed with ScopedOverride<Volumes::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual Result<QList<Volume>> mountedVolumes() = 0;
        virtual void unmountAndEject(const QUrl &volume, std::function<void(Status)> completion)
                = 0;
    };

    /// Posted on the workspace notification center with the volume's URL as
    /// object when a shown volume appears in or leaves the mount table.
    static const QString didMountNotification;
    static const QString didUnmountNotification;

    /// How long an eject may take before it is reported as failed: flushing
    /// a slow stick can take a while, a disk service that never answers must
    /// not leave the user waiting for ever.
    static constexpr std::chrono::seconds ejectTimeout{ 60 };

    /// Where the facts come from; tests point them at fixtures.
    struct Sources
    {
        QString sysRoot{ QStringLiteral("/sys") };
        QString labelFolder{ QStringLiteral("/dev/disk/by-label") };
        /// The home folder, whose mounts (FUSE, mostly) are the user's own.
        QString home;
        /// The user name, for the user's own folder under /run/media.
        QString user;
    };

    /// The shown volumes of this process's mount table, the start-up disk
    /// ("/") among them. An error when the table cannot be read.
    static Result<QList<Volume>> mountedVolumes();

    /// Unmounts the volume and ejects its medium, or powers its drive off
    /// when it has no medium to eject; an internal disk is only unmounted.
    /// The completion runs once on the main thread with the outcome: an
    /// error text when the disk service refuses, fails, does not know the
    /// volume or does not answer within ejectTimeout.
    static void unmountAndEject(const QUrl &volume, std::function<void(Status)> completion);

    /// Starts watching the mount table (once per run) so that the mount and
    /// unmount notices are posted. Fails when the table cannot be watched.
    /// Does nothing while a replacement answers for the volumes.
    static Status startMonitoring();

    /// The shown volumes among the entries, one per mount point (the last
    /// mount on a point covers the earlier ones), in the table's order.
    static QList<Volume> volumes(const QList<MountEntry> &entries, const Sources &sources);
    /// Whether a mount is one the user sees: not a kernel interface or
    /// desktop plumbing, not inside a dot folder, and either the start-up
    /// disk or in a place where disks for the user are mounted (/media,
    /// /run/media/<user>, /mnt, the home folder).
    static bool isShown(const MountEntry &entry, const Sources &sources);
    /// The sources of this machine and user.
    static Sources systemSources();
    /// Decodes the \xHH escapes of a label in /dev/disk/by-label.
    static QString decodeLabel(const QString &name);
};

} // namespace platform
