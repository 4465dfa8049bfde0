/*
 * Feeds fixed text in the format of the kernel's mountinfo table to the parser, so no real mounts
 * are involved. Whole lines must become entries with their fields decoded, and lines that do not
 * fit must be dropped without disturbing their neighbours. The octal escapes are also tested on
 * their own.
 */
#include "files/MountTable.h"

#include <gtest/gtest.h>

using platform::MountEntry;
using platform::MountTable;

TEST(MountTable, ReadsEveryFieldOfALineWithOrWithoutOptionalFields)
{
    // The lines carry one, two and no optional fields before the lone dash. What follows the dash
    // therefore has to be found from it and not by counting from the start.
    const QByteArray text
            = "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda2 rw,discard\n"
              "97 28 8:17 / /media/me/USB\\040STICK rw,nosuid,nodev shared:52 master:3 - vfat "
              "/dev/sdb1 rw,uid=1000\n"
              "41 28 0:39 /home/me/src /mnt/bind\\011tab rw - btrfs /dev/sdc1 rw,subvol=/@\n";
    const QList<MountEntry> entries = MountTable::parse(text);
    ASSERT_EQ(entries.size(), 3);

    // Compared as a whole, in the order of the line: both IDs, device numbers, root, mount point,
    // options, type, source and super options. The optional shared:1 has no place in the entry.
    const MountEntry root{ 28,
                           1,
                           254,
                           0,
                           QStringLiteral("/"),
                           QStringLiteral("/"),
                           { QStringLiteral("rw"), QStringLiteral("relatime") },
                           QStringLiteral("ext4"),
                           QStringLiteral("/dev/vda2"),
                           { QStringLiteral("rw"), QStringLiteral("discard") } };
    EXPECT_EQ(entries[0], root);

    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/media/me/USB STICK"));
    EXPECT_EQ(entries[1].major, 8u);
    EXPECT_EQ(entries[1].minor, 17u);
    EXPECT_EQ(entries[1].fileSystemType, QStringLiteral("vfat"));
    EXPECT_EQ(entries[1].source, QStringLiteral("/dev/sdb1"));

    // A bind mount shows a root other than a plain slash. In its mount point, \011 is octal for 9,
    // a tab.
    EXPECT_EQ(entries[2].root, QStringLiteral("/home/me/src"));
    EXPECT_EQ(entries[2].mountPoint, QStringLiteral("/mnt/bind\ttab"));
    EXPECT_EQ(entries[2].superOptions,
              QStringList({ QStringLiteral("rw"), QStringLiteral("subvol=/@") }));
}

TEST(MountTable, LeavesOutLinesThatAreNotWholeEntries)
{
    // The good line stands after the bad ones, so parsing must go on past each of them. The last
    // line breaks off within the type and has no newline, as a partial read would leave it.
    const QByteArray text = "\n"
                            "garbage\n"
                            "30 28 0:26 / /media/a rw\n"                    // no separator
                            "31 28 0:26 / /media/b rw - tmpfs\n"            // fields missing
                            "32 28 0:26 / /media/c rw - tmpfs tmpfs rw x\n" // one too many
                            "x 28 0:26 / /media/d rw - tmpfs tmpfs rw\n"    // bad ID
                            "33 28 0-26 / /media/e rw - tmpfs tmpfs rw\n"   // bad device
                            "34 28 0:26 / relative rw - tmpfs tmpfs rw\n"   // not a path
                            "35 28 0:26 / /media/ok rw - tmpfs tmpfs rw\n"
                            "36 28 0:26 / /media/torn rw - tmp";
    const QList<MountEntry> entries = MountTable::parse(text);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/media/ok"));
}

TEST(MountTable, DecodesTheKernelsOctalEscapes)
{
    // Three octal digits make one byte: \040 is 4 * 8 = 32, a space, and \134 is 64 + 24 + 4 = 92,
    // a backslash. \09 stays as it is because 9 is no octal digit, and \04 because it is too
    // short. \303\251 gives the bytes 195 and 169, which are one é in UTF-8, so the bytes must be
    // joined before the text is decoded.
    const struct
    {
        QByteArray field;
        QString text;
    } cases[] = {
        { "/media/a\\040b", QStringLiteral("/media/a b") },
        { "/media/new\\012line", QStringLiteral("/media/new\nline") },
        { "/media/back\\134slash", QStringLiteral("/media/back\\slash") },
        { "/media/not\\09", QStringLiteral("/media/not\\09") },
        { "/media/short\\04", QStringLiteral("/media/short\\04") },
        { "/media/caf\\303\\251", QStringLiteral("/media/café") },
    };
    for (const auto &row : cases)
        EXPECT_EQ(MountTable::unescape(row.field), row.text) << row.field.constData();
}
