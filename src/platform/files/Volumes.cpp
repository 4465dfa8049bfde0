/*
 * Turns the kernel's mount table into the list of volumes a user sees, and passes ejects on to the
 * disk service. mountedVolumes reads and parses the table, isShown filters the entries, and
 * volumes adds what sysfs and the label links say about each one. An installed Override is asked
 * first by mountedVolumes and unmountAndEject, and it keeps startMonitoring from starting a watch.
 */
#include "files/Volumes.h"

#include "core/FileURL.h"
#include "core/NotificationCenter.h"
#include "core/ScopedOverride.h"
#include "files/MountWatch.h"
#include "files/RegularFile.h"
#include "files/UDisksClient.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <pwd.h>
#include <unistd.h>

namespace platform {

const QString Volumes::didMountNotification = QStringLiteral("Volumes.didMount");
const QString Volumes::didUnmountNotification = QStringLiteral("Volumes.didUnmount");

namespace {

/// Kernel interfaces and desktop plumbing: nothing a user keeps files on.
const QSet<QString> &pseudoFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("proc"),        QStringLiteral("sysfs"),
        QStringLiteral("devtmpfs"),    QStringLiteral("devpts"),
        QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
        QStringLiteral("securityfs"),  QStringLiteral("pstore"),
        QStringLiteral("bpf"),         QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),   QStringLiteral("configfs"),
        QStringLiteral("fusectl"),     QStringLiteral("binfmt_misc"),
        QStringLiteral("autofs"),      QStringLiteral("efivarfs"),
        QStringLiteral("selinuxfs"),   QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("nfsd"),
        QStringLiteral("ramfs"),       QStringLiteral("squashfs"),
        QStringLiteral("overlay"),     QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.lxcfs"),
    };
    return types;
}

const QSet<QString> &networkFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),        QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),       QStringLiteral("ncpfs"),
        QStringLiteral("afs"),        QStringLiteral("ceph"),        QStringLiteral("glusterfs"),
        QStringLiteral("lustre"),     QStringLiteral("9p"),          QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),
    };
    return types;
}

// The dotted part may stand anywhere in the path: “/home/ann/.cache/x” counts because of “.cache”.
bool hasDotComponent(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString &part) { return part.startsWith(QLatin1Char('.')); });
}

// The added slash keeps “/mediax/a” from passing as inside “/media”. The folder itself is not
// inside, and an empty folder contains nothing, so an unknown home matches no mount.
bool isInside(const QString &path, QString folder)
{
    if (folder.isEmpty())
        return false;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path.startsWith(folder) && path.size() > folder.size();
}

std::optional<QByteArray> readSmall(const QString &path)
{
    auto read = RegularFile::read(path, 4096);
    // The outer result tells of a failed read, the inner one of a missing file; to the caller both
    // mean that the attribute is unknown.
    if (!read || !read->has_value())
        return std::nullopt;
    return **read;
}

/// What sysfs says about the block device a file system lives on.
struct BlockFacts
{
    QString kernelName;
    std::optional<bool> isRemovable;
    std::optional<bool> isInternal;
};

BlockFacts blockFacts(const MountEntry &entry, const Volumes::Sources &sources)
{
    QString device;
    // For device 8:1 the link /sys/dev/block/8:1 resolves to the device's real folder in sysfs,
    // whose path shows the bus it hangs on. A missing link gives an empty path, and then no facts
    // are returned.
    if (entry.major != 0) {
        device = QFileInfo(sources.sysRoot
                           + QStringLiteral("/dev/block/%1:%2").arg(entry.major).arg(entry.minor))
                         .canonicalFilePath();
    } else if (entry.source.startsWith(QLatin1String("/dev/"))) {
        // File systems such as btrfs report a device number of their own;
        // their source still names the disk.
        QString name = QFileInfo(entry.source).canonicalFilePath();
        // Links such as those in /dev/mapper resolve to the kernel's name, say dm-0, under which
        // sysfs lists the device. A source that does not resolve keeps its own last part.
        name = QFileInfo(name.isEmpty() ? entry.source : name).fileName();
        device = QFileInfo(sources.sysRoot + QStringLiteral("/class/block/") + name)
                         .canonicalFilePath();
    }
    if (device.isEmpty())
        return {};

    BlockFacts facts;
    facts.kernelName = QFileInfo(device).fileName();
    // A partition's folder lies inside its disk's, and the removable attribute belongs to the
    // disk: for a device folder ending in block/sdb/sdb1 it is read from block/sdb.
    const QString disk = QFileInfo::exists(device + QStringLiteral("/partition"))
                                 ? FileURL::parentPath(device)
                                 : device;
    if (const auto removable = readSmall(disk + QStringLiteral("/removable")))
        facts.isRemovable = removable->trimmed() == "1";
    // The root is cut off so that a fixture folder with “/usb” in its own path does not make its
    // disks external.
    const QString devicePath = device.mid(sources.sysRoot.size());
    const bool external = devicePath.contains(QLatin1String("/usb"))
                          || devicePath.contains(QLatin1String("/firewire"))
                          || devicePath.contains(QLatin1String("/ieee1394"))
                          || devicePath.contains(QLatin1String("/thunderbolt"));
    facts.isInternal = !external;
    return facts;
}

/// Labels by the kernel name of the device they name.
QHash<QString, QString> labels(const QString &labelFolder)
{
    QHash<QString, QString> byDevice;
    // QDir::System is needed because the links lead to device files, which Qt does not count as
    // plain files.
    const QFileInfoList links
            = QDir(labelFolder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        if (!link.isSymLink())
            continue;
        const QString device = QFileInfo(link.symLinkTarget()).fileName();
        // insert would replace an earlier label, so the check keeps the first link found for a
        // device.
        if (!device.isEmpty() && !byDevice.contains(device))
            byDevice.insert(device, Volumes::decodeLabel(link.fileName()));
    }
    return byDevice;
}

Volumes::Override *stand()
{
    return OverrideSlot<Volumes::Override>::current();
}

} // namespace

QString Volumes::decodeLabel(const QString &name)
{
    QByteArray bytes;
    const QByteArray encoded = QFile::encodeName(name);
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // In “My\x20Disk” the backslash is at 2, so the digits “20” at 4 and 5 give byte 32, a
        // space. Adding 3 here and 1 in the loop header moves on to “D” at 6. A cut-off escape or
        // one without hex digits is copied as it stands.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            bool ok = false;
            const int value = encoded.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(encoded[i]);
    }
    // Decoded only once all bytes are gathered, because one character may span several escapes:
    // \xc3\xa9 together make a single “é”.
    return QString::fromUtf8(bytes);
}

bool Volumes::isShown(const MountEntry &entry, const Sources &sources)
{
    // The type is tested before the place, so a squashfs image mounted under /mnt stays hidden.
    if (pseudoFileSystems().contains(entry.fileSystemType))
        return false;
    const QString &point = entry.mountPoint;
    if (point == QLatin1String("/"))
        return true;
    if (hasDotComponent(point))
        return false;
    // Without the test for an empty user the folder would be “/run/media/”, and the disks of other
    // users would be shown too.
    return isInside(point, QStringLiteral("/media")) || isInside(point, QStringLiteral("/mnt"))
           || (!sources.user.isEmpty()
               && isInside(point, QStringLiteral("/run/media/") + sources.user))
           || isInside(point, sources.home);
}

QList<Volume> Volumes::volumes(const QList<MountEntry> &entries, const Sources &sources)
{
    QList<const MountEntry *> shown;
    QHash<QString, qsizetype> positionOfPoint;
    for (const MountEntry &entry : entries) {
        if (!isShown(entry, sources))
            continue;
        const auto earlier = positionOfPoint.constFind(entry.mountPoint);
        // A later mount takes over the earlier one's slot: with /, /mnt/a, /media/b and /mnt/a,
        // the fourth entry replaces position 1 and three volumes remain. Hidden entries were
        // skipped above, so they do not displace a shown one.
        if (earlier != positionOfPoint.constEnd()) {
            shown[*earlier] = &entry;
            continue;
        }
        positionOfPoint.insert(entry.mountPoint, shown.size());
        shown.append(&entry);
    }

    const QHash<QString, QString> labelOf = labels(sources.labelFolder);
    QList<Volume> list;
    list.reserve(shown.size());
    for (const MountEntry *entry : shown) {
        const BlockFacts facts = blockFacts(*entry, sources);
        Volume volume;
        volume.url = FileURL::folderURL(entry->mountPoint);
        const auto label = labelOf.constFind(facts.kernelName);
        // Mounts without a block device have an empty kernel name; they and unlabelled disks leave
        // the name absent.
        if (!facts.kernelName.isEmpty() && label != labelOf.constEnd() && !label->isEmpty())
            volume.name = *label;
        volume.isRemovable = facts.isRemovable.value_or(false);
        volume.isInternal = facts.isInternal;
        volume.isBrowsable = true;
        volume.isLocal = !networkFileSystems().contains(entry->fileSystemType);
        list.append(std::move(volume));
    }
    return list;
}

Volumes::Sources Volumes::systemSources()
{
    Sources sources;
    sources.home = QDir::homePath();
    // getpwuid returns null when the user has no entry, and user then stays empty. Its record may
    // be overwritten by later calls, so the name is copied at once.
    if (const passwd *entry = ::getpwuid(::getuid()))
        sources.user = QString::fromLocal8Bit(entry->pw_name);
    return sources;
}

Result<QList<Volume>> Volumes::mountedVolumes()
{
    if (auto *replacement = stand())
        return replacement->mountedVolumes();
    auto table = RegularFile::read(QStringLiteral("/proc/self/mountinfo"));
    if (!table)
        return table.failure();
    if (!table->has_value())
        return fail(QStringLiteral("The mount table is missing"));
    return volumes(MountTable::parse(**table), systemSources());
}

void Volumes::unmountAndEject(const QUrl &volume, std::function<void(Status)> completion)
{
    if (auto *replacement = stand()) {
        replacement->unmountAndEject(volume, std::move(completion));
        return;
    }
    // Made on the first eject that no replacement takes, and kept for the rest of the run, since
    // replies arrive after this function has returned.
    static UDisksClient *client = new UDisksClient(QDBusConnection::systemBus());
    client->unmountAndEject(FileURL::path(volume), std::move(completion));
}

Status Volumes::startMonitoring()
{
    static MountWatch *watch = nullptr;
    if (watch || stand())
        return Status::success();
    auto started
            = std::make_unique<MountWatch>(QStringLiteral("/proc/self/mountinfo"), systemSources());
    // watch is set only after a successful start, so a failed one is destroyed on return and a
    // later call can try again.
    if (Status status = started->start(); !status)
        return status;
    watch = started.release();
    return Status::success();
}

} // namespace platform
