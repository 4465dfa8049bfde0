/*
 * Checks which mounts are shown to the user as volumes and which facts are worked out about them.
 * A fixture builds a small sysfs tree and a folder of label links in a temporary folder, and a
 * text in the kernel's mount table format refers to the same devices. Parsing the table and
 * looking up each device in the tree together give the list under test. Two last tests leave the
 * fixture aside and use the real mount table and a replacement for it.
 */
#include "files/Volumes.h"

#include "TestDir.h"
#include "core/FileURL.h"
#include "testing/FakeVolumes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using platform::MountEntry;
using platform::MountTable;
using platform::Volume;
using platform::Volumes;

namespace {

/// A sysfs tree and a label folder in a temporary folder, with the devices
/// of the mount table below.
class VolumesFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lookups take their roots, home folder and user name from here, so the results do not
        // depend on the machine or on who runs the tests.
        sources.sysRoot = dir.path(QStringLiteral("sys"));
        sources.labelFolder = dir.path(QStringLiteral("by-label"));
        sources.home = QStringLiteral("/home/me");
        sources.user = QStringLiteral("me");
        dir.makeFolder(QStringLiteral("by-label"));

        // An internal NVMe disk, a USB stick, an SD card in a built-in
        // reader, and a partition of a USB disk that holds btrfs.
        disk(QStringLiteral("devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1"), false);
        partition(QStringLiteral("devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1"),
                  QStringLiteral("nvme0n1p2"), QStringLiteral("259:2"));
        // The stick's removable file says 0, just like the internal disk's. What sets it apart is
        // the USB bus in its path, and so it must come out as not internal.
        disk(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host3/block/sdb"),
             false);
        partition(
                QStringLiteral("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host3/block/sdb"),
                QStringLiteral("sdb1"), QStringLiteral("8:17"));
        // The opposite case: the medium can be removed, but the reader is not on USB, so the card
        // is both removable and internal.
        disk(QStringLiteral(
                     "devices/pci0000:00/0000:00:1e.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0"),
             true);
        partition(QStringLiteral(
                          "devices/pci0000:00/0000:00:1e.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0"),
                  QStringLiteral("mmcblk0p1"), QStringLiteral("179:1"));
        disk(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2/host4/block/sdc"), false);
        // The mount table gives btrfs an anonymous device number, 0:50 below, that matches no
        // block device. This partition is therefore linked by name only, and has to be found
        // through /dev/sdc1.
        partition(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2/host4/block/sdc"),
                  QStringLiteral("sdc1"), QStringLiteral("8:33"), true);

        label(QStringLiteral("System"), QStringLiteral("nvme0n1p2"));
        // Label links carry a space as the escape \x20, while the mount table writes it as \040.
        // The two forms are decoded separately.
        label(QStringLiteral("USB\\x20STICK"), QStringLiteral("sdb1"));
        label(QStringLiteral("Backup"), QStringLiteral("sdc1"));
    }

    // The flag lies in the disk's folder and not in the partition's, so a lookup that starts from
    // a partition has to go up to its disk.
    void disk(const QString &path, bool removable)
    {
        dir.makeFile(QStringLiteral("sys/") + path + QStringLiteral("/removable"),
                     removable ? "1\n" : "0\n");
    }

    void partition(const QString &diskPath, const QString &name, const QString &numbers,
                   bool inClassOnly = false)
    {
        const QString path = QStringLiteral("sys/") + diskPath + QLatin1Char('/') + name;
        dir.makeFile(path + QStringLiteral("/partition"), "1\n");
        // A partition is linked either by its device numbers or by its name, never both, so each
        // way of finding it is tested by itself.
        const QString linkFolder
                = inClassOnly ? QStringLiteral("sys/class/block") : QStringLiteral("sys/dev/block");
        dir.makeFolder(linkFolder);
        const QString linkName = inClassOnly ? name : numbers;
        ASSERT_TRUE(
                QFile::link(dir.path(path), dir.path(linkFolder + QLatin1Char('/') + linkName)));
    }

    void label(const QString &name, const QString &device)
    {
        // The fixture puts nothing at the link's target. The device is known from the last part of
        // the target's text, here the partition's name.
        ASSERT_TRUE(QFile::link(QStringLiteral("../../") + device,
                                dir.path(QStringLiteral("by-label/") + name)));
    }

    QList<Volume> volumes(const QByteArray &table) const
    {
        return Volumes::volumes(MountTable::parse(table), sources);
    }

    TestDir dir;
    Volumes::Sources sources;
};

// Besides the five volumes expected below, the table holds mounts that must stay out: system file
// systems, the boot partition, mounts for the session, a mount in a hidden folder, another user's
// disk and a packaged image.
const QByteArray kTable = "22 28 0:21 / /proc rw - proc proc rw\n"
                          "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
                          "28 1 259:2 / / rw shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                          "29 28 259:3 / /boot rw - vfat /dev/nvme0n1p1 rw\n"
                          "50 28 0:45 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                          "51 50 0:46 / /run/user/1000/doc rw - fuse.portal portal rw\n"
                          "97 28 8:17 / /media/me/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                          "98 28 179:1 / /run/media/me/CARD rw - exfat /dev/mmcblk0p1 rw\n"
                          "99 28 0:50 / /mnt/backup rw - btrfs /dev/sdc1 rw\n"
                          "100 28 0:51 / /home/me/Server rw - nfs4 server:/export rw\n"
                          "101 28 0:52 / /home/me/.cache/mnt rw - fuse.sshfs me@host: rw\n"
                          "102 28 0:53 / /run/media/other/THEIRS rw - vfat /dev/sdd1 rw\n"
                          "103 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n";

TEST_F(VolumesFixture, ListsTheStartUpDiskAndTheUsersDisksWithTheirFacts)
{
    const QList<Volume> list = volumes(kTable);
    QStringList points;
    for (const Volume &volume : list)
        points.append(platform::FileURL::path(volume.url));
    // The volumes keep the order of the table, and the escaped space has been decoded.
    EXPECT_EQ(points,
              QStringList({ QStringLiteral("/"), QStringLiteral("/media/me/USB STICK"),
                            QStringLiteral("/run/media/me/CARD"), QStringLiteral("/mnt/backup"),
                            QStringLiteral("/home/me/Server") }));
    // Ends the test on a wrong count, because the loop below indexes five entries of each list.
    ASSERT_EQ(list.size(), 5);

    // The card has no label link and so no name. The network mount has no device to look up, so
    // whether it is internal stays unknown rather than false.
    const struct
    {
        std::optional<QString> name;
        std::optional<bool> removable;
        std::optional<bool> internal;
        bool local;
    } facts[] = {
        { QStringLiteral("System"), false, true, true },
        { QStringLiteral("USB STICK"), false, false, true },
        { std::nullopt, true, true, true },
        { QStringLiteral("Backup"), false, false, true },
        { std::nullopt, false, std::nullopt, false },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(points[i].toStdString());
        EXPECT_EQ(list[i].name, facts[i].name);
        EXPECT_EQ(list[i].isRemovable, facts[i].removable);
        EXPECT_EQ(list[i].isInternal, facts[i].internal);
        EXPECT_EQ(list[i].isLocal, facts[i].local);
        EXPECT_EQ(list[i].isBrowsable, true);
        EXPECT_TRUE(list[i].url.path().endsWith(QLatin1Char('/'))) << "a folder URL";
    }
}

// The third row mounts over the first. The volume keeps the first row's place in the list but
// takes its facts from the later mount.
TEST_F(VolumesFixture, ALaterMountOnTheSamePointCoversTheEarlierOne)
{
    const QList<Volume> list = volumes("97 28 8:17 / /media/me/Disk rw - vfat /dev/sdb1 rw\n"
                                       "98 28 0:60 / /media/me/Other rw - ext4 /dev/sdx rw\n"
                                       "99 97 0:61 / /media/me/Disk rw - nfs srv:/x rw\n");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].url, platform::FileURL::folderURL(QStringLiteral("/media/me/Disk")));
    EXPECT_EQ(list[0].isLocal, false) << "the network mount on top is what the user sees";
    EXPECT_EQ(list[1].url, platform::FileURL::folderURL(QStringLiteral("/media/me/Other")));
}

// A place counts only below its folder, so "/media" itself is not shown while "/media/Data" is.
// Folder names are matched whole, which keeps "meow" from passing for "me", and a part with a
// leading dot hides what is below it.
TEST_F(VolumesFixture, ShowsOnlyMountsInTheUsersPlaces)
{
    const struct
    {
        const char *point;
        const char *type;
        bool shown;
    } cases[] = {
        { "/", "ext4", true },
        { "/media/Data", "ext4", true },
        { "/media", "ext4", false },
        { "/mnt/x", "xfs", true },
        { "/run/media/me/x", "vfat", true },
        { "/run/media/meow/x", "vfat", false },
        { "/home/me/Remote", "fuse.sshfs", true },
        { "/home/me", "ext4", false },
        { "/home/meow/x", "ext4", false },
        { "/home/me/.local/share/x", "ext4", false },
        { "/media/.hidden", "ext4", false },
        { "/boot/efi", "vfat", false },
        { "/var/lib/docker", "overlay", false },
        { "/media/me/cg", "cgroup2", false },
        { "/mnt/proc", "proc", false },
        { "/", "overlay", false },
    };
    // The kind of file system can rule out a mount whatever its place: "/" is shown as ext4 but
    // not as overlay.
    for (const auto &row : cases) {
        // Only the two fields that the rows vary are filled in; the others keep their defaults.
        MountEntry entry;
        entry.mountPoint = QString::fromUtf8(row.point);
        entry.fileSystemType = QString::fromUtf8(row.type);
        EXPECT_EQ(Volumes::isShown(entry, sources), row.shown) << row.point << " " << row.type;
    }
}

TEST(Volumes, DecodesTheEscapesOfLabelNames)
{
    EXPECT_EQ(Volumes::decodeLabel(QStringLiteral("My\\x20Disk")), QStringLiteral("My Disk"));
    EXPECT_EQ(Volumes::decodeLabel(QStringLiteral("a\\x2fb")), QStringLiteral("a/b"));
    // The escapes stand for bytes, so both must be gathered before they are read as UTF-8: c3 and
    // a9 make one "é", not two characters.
    EXPECT_EQ(Volumes::decodeLabel(QStringLiteral("caf\\xc3\\xa9")), QStringLiteral("café"));
    // An escape without valid hex digits stays in the name as it is.
    EXPECT_EQ(Volumes::decodeLabel(QStringLiteral("odd\\xZZ")), QStringLiteral("odd\\xZZ"));
}

TEST(Volumes, ReadsThisProcesssMountTableWithTheStartUpDiskInIt)
{
    const auto list = Volumes::mountedVolumes();
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    // The list depends on the machine, so the start-up disk is the only volume looked for.
    const bool hasRoot = std::any_of(list->begin(), list->end(), [](const Volume &volume) {
        return volume.url == QUrl(QStringLiteral("file:///"));
    });
    EXPECT_TRUE(hasRoot);
}

TEST(Volumes, AReplacementAnswersInPlaceOfTheMountTable)
{
    // The replacement is not passed to the call below. Creating it is enough for it to answer
    // instead of the real table.
    platform::FakeVolumes fake({ platform::FakeVolumes::volume(QStringLiteral("/media/x")) });
    fake.setListingError(QStringLiteral("no table"));
    auto failed = Volumes::mountedVolumes();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), QStringLiteral("no table"));
    // Clearing the error brings back the volumes the replacement was created with.
    fake.setListingError(std::nullopt);
    auto listed = Volumes::mountedVolumes();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(*listed, fake.volumes());
    // A listing that failed counts like one that succeeded, so the two calls above make two.
    EXPECT_EQ(fake.listingCount(), 2);
}

} // namespace
