/*
 * Builds a small desktop installation inside a temporary folder and checks which file manager name
 * and startup disk label are read out of it. The fixture points a Sources value at folders for
 * configuration, data, labels and mounts; a test writes files there, calls a lookup with those
 * sources and compares the name. The order of the folder lists and of the desktops decides which
 * file wins, so most tables add or replace one file at a time. The last test leaves the fixture
 * and takes its sources from the environment, where answers are also kept between calls.
 */
#include "desktop/DesktopNames.h"

#include "ScopedEnvironmentVariable.h"
#include "TestDir.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::DesktopNames;

namespace {

// The extra text lands behind the Exec line and so still inside the [Desktop Entry] group, which
// lets callers add keys such as Hidden=true. It must bring its own line ends.
QByteArray entry(const QByteArray &name, const QByteArray &more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=run %U\n" + more;
}

// The ids are inserted as given, so several can be passed with semicolons between them. The list
// also carries an added association for folders, which must not be mistaken for the default.
QByteArray defaults(const QByteArray &ids)
{
    return "[Added Associations]\ninode/directory=added.desktop;\n"
           "[Default Applications]\ninode/directory="
           + ids + "\n";
}

/// Folders in the shape of a desktop's: the user's configuration and data
/// folders, two system configuration folders and two system data folders.
class DesktopNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sources.configHome = dir.makeFolder("config");
        // Position is precedence: a list in etc/xdg outranks one in etc/xdg-vendor, just as
        // usr/local/share goes before usr/share.
        sources.configDirs = { dir.makeFolder("etc/xdg"), dir.makeFolder("etc/xdg-vendor") };
        sources.dataHome = dir.makeFolder("local/share");
        sources.dataDirs = { dir.makeFolder("usr/local/share"), dir.makeFolder("usr/share") };
        // These are lower case because they become file name prefixes, as in gnome-mimeapps.list.
        // The first one wins, so in the same folder the gnome list is asked before the ubuntu
        // list.
        sources.desktops = { "gnome", "ubuntu" };
        // Just the path is set here; a test that needs a mount table writes the file itself.
        sources.mountInfo = dir.path("mountinfo");
        sources.labelFolder = dir.makeFolder("dev/disk/by-label");
    }

    void write(const QString &relative, const QByteArray &contents)
    {
        dir.makeFile(relative, contents);
    }
    QString fileManager() const { return DesktopNames::fileManager(sources); }

    TestDir dir;
    DesktopNames::Sources sources;
};

} // namespace

TEST_F(DesktopNamesTest, FileManagerIsTheDefaultApplicationForFolders)
{
    EXPECT_EQ(fileManager(), "Files") << "nothing installed";

    write("usr/share/applications/org.gnome.Nautilus.desktop", entry("Nautilus"));
    write("usr/share/applications/nemo.desktop", entry("Nemo"));
    write("usr/share/applications/thunar.desktop", entry("Thunar"));
    // A file in a subfolder gets an id with the slash turned into a hyphen, so this one is named
    // as kde-org.kde.dolphin.desktop in a defaults list below.
    write("usr/share/applications/kde/org.kde.dolphin.desktop", entry("Dolphin"));
    write("usr/share/applications/added.desktop", entry("Added"));
    EXPECT_EQ(fileManager(), "Files") << "associations are no defaults";

    // Each row adds one file; the answer is the name the files give then.
    const struct
    {
        // The files pile up from row to row, and the rows run from the weakest place to the
        // strongest. Moving a row up would let a file already written hide it, and its expected
        // name would no longer hold.
        const char *file;
        QByteArray contents;
        const char *name;
    } steps[] = {
        { "usr/share/applications/mimeapps.list", defaults("thunar.desktop"), "Thunar" },
        { "usr/share/applications/gnome-mimeapps.list", defaults("org.gnome.Nautilus.desktop"),
          "Nautilus" },
        { "usr/local/share/applications/mimeapps.list", defaults("nemo.desktop"), "Nemo" },
        { "local/share/applications/mimeapps.list", defaults("kde-org.kde.dolphin.desktop"),
          "Dolphin" },
        { "etc/xdg-vendor/ubuntu-mimeapps.list", defaults("thunar.desktop"), "Thunar" },
        { "etc/xdg/mimeapps.list", defaults("nemo.desktop"), "Nemo" },
        { "config/mimeapps.list", defaults("missing.desktop;../usr/thunar.desktop;nautilus"),
          "Nemo" },
        { "config/ubuntu-mimeapps.list", defaults("org.gnome.Nautilus.desktop"), "Nautilus" },
        { "config/gnome-mimeapps.list", defaults("missing.desktop;thunar.desktop"), "Thunar" },
    };
    // Ids that lead to no application are passed over, and the search goes on in weaker lists. In
    // config/mimeapps.list one id is not installed, one is a path and one lacks the .desktop
    // ending, so Nemo still comes from etc/xdg/mimeapps.list. In the last row the first id fails
    // and the second, Thunar, is taken from the same list.
    for (const auto &step : steps) {
        write(step.file, step.contents);
        EXPECT_EQ(fileManager(), QString::fromUtf8(step.name)) << step.file;
    }
}

TEST_F(DesktopNamesTest, OnlyInstalledApplicationEntriesCount)
{
    // The ids are tried in this order. Whenever fm.desktop drops out, the answer must be Second,
    // because link.desktop is installed but is a link and not an application.
    write("config/mimeapps.list", defaults("fm.desktop;link.desktop;second.desktop"));
    write("usr/share/applications/fm.desktop", entry("System FM"));
    write("usr/share/applications/link.desktop",
          "[Desktop Entry]\nType=Link\nName=A Link\nURL=file:///\n");
    write("usr/share/applications/second.desktop", entry("Second"));
    EXPECT_EQ(fileManager(), "System FM");

    const struct
    {
        const char *what;
        // Written under the same id as the system's fm.desktop, so it takes that entry's place
        // completely. A hidden or unusable user entry therefore leads to the next id, Second, and
        // not back to System FM.
        QByteArray userEntry;
        const char *name;
    } cases[] = {
        { "the user's own entry goes first", entry("My FM"), "My FM" },
        { "a hidden user entry removes the system's", entry("My FM", "Hidden=true\n"), "Second" },
        { "an entry without a name is no application", "[Desktop Entry]\nType=Application\n",
          "Second" },
        { "nor is a file without the group", "[Desktop Action x]\nName=X\n", "Second" },
        { "the name is trimmed", entry("  Spaced  "), "Spaced" },
    };
    for (const auto &c : cases) {
        write("local/share/applications/fm.desktop", c.userEntry);
        EXPECT_EQ(fileManager(), QString::fromUtf8(c.name)) << c.what;
    }

    // The regular file has to go first, since mkfifo fails on a path that exists.
    ASSERT_TRUE(QFile::remove(dir.path("local/share/applications/fm.desktop")));
    ASSERT_EQ(
            ::mkfifo(QFile::encodeName(dir.path("local/share/applications/fm.desktop")).constData(),
                     0600),
            0);
    // A plain blocking open of a pipe without a writer would wait forever, so a lookup that tried
    // to read it would hang here. Unlike a hidden entry, the pipe does not shadow the system's
    // file.
    EXPECT_EQ(fileManager(), "System FM") << "a pipe in the way is no entry, and never read";
    ASSERT_TRUE(QFile::remove(dir.path("config/mimeapps.list")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("config/mimeapps.list")).constData(), 0600), 0);
    // The pipe now stands where the one defaults list was, so nothing names a default and the
    // fallback is returned.
    EXPECT_EQ(fileManager(), "Files");
}

TEST_F(DesktopNamesTest, TheNameIsLocalizedForTheMessagesLocale)
{
    write("config/mimeapps.list", defaults("org.gnome.Nautilus.desktop"));
    write("usr/share/applications/org.gnome.Nautilus.desktop",
          entry("Files", "Name[de]=Dateien\nName[pt_BR]=Arquivos\n"));
    // The encoding is ignored and the country is dropped if need be: de_AT.UTF-8 finds Name[de],
    // while pt_BR.UTF-8 matches with its country. For pt_PT there is neither a pt_PT nor a pt
    // name, so the plain Name is used and not the Brazilian one.
    for (const auto &[locale, name] : { std::pair{ "", "Files" },
                                        { "de_AT.UTF-8", "Dateien" },
                                        { "pt_BR.UTF-8", "Arquivos" },
                                        { "pt_PT", "Files" } }) {
        sources.locale = QString::fromUtf8(locale);
        EXPECT_EQ(fileManager(), QString::fromUtf8(name)) << locale;
    }
}

TEST_F(DesktopNamesTest, DesktopEntriesAreFoundByTheirIds)
{
    write("usr/share/applications/kde/org.kde.dolphin.desktop", entry("Dolphin"));
    // This file and the user's a/b.desktop share the id a-b.desktop. The user's data folder is
    // searched first, so the nested file is the one found.
    write("usr/share/applications/a-b.desktop", entry("AB"));
    write("local/share/applications/a/b.desktop", entry("A/B"));
    write("usr/share/applications/plain.desktop", entry("Plain"));
    const struct
    {
        const char *id;
        // Relative to the test folder; null means that the id must find nothing. An id with a
        // slash is refused even where a file lies at that very path, as
        // kde/org.kde.dolphin.desktop does.
        const char *path;
    } cases[] = {
        { "kde-org.kde.dolphin.desktop", "usr/share/applications/kde/org.kde.dolphin.desktop" },
        { "a-b.desktop", "local/share/applications/a/b.desktop" },
        { "plain.desktop", "usr/share/applications/plain.desktop" },
        { "plain", nullptr },
        { "missing.desktop", nullptr },
        { "../applications/plain.desktop", nullptr },
        { "kde/org.kde.dolphin.desktop", nullptr },
    };
    for (const auto &c : cases) {
        const auto path = DesktopNames::desktopEntryPath(QString::fromUtf8(c.id), sources);
        if (c.path)
            EXPECT_EQ(path, dir.path(QString::fromUtf8(c.path))) << c.id;
        else
            EXPECT_EQ(path, std::nullopt) << c.id;
    }
    // No defaults list was written, and this lookup reports that as nullopt, where fileManager()
    // would fall back to a fixed name.
    EXPECT_EQ(DesktopNames::defaultApplication("text/plain", sources), std::nullopt);
}

TEST_F(DesktopNamesTest, StartupDiskIsTheRootFileSystemsLabel)
{
    // Block devices as sysfs shows them, and udev's links by label.
    for (const char *device : { "sda/sda1", "sda/sda2", "sda/sda3", "sdb/sdb1" })
        dir.makeFolder(QStringLiteral("sys/devices/pci0000:00/block/") + device);
    // Links a major:minor number to its device folder, so that 8:2 leads to sda/sda2. A failed
    // ASSERT leaves just this lambda, not the test.
    const auto number = [&](const char *numbers, const char *device) {
        dir.makeFolder("sys/dev/block");
        ASSERT_TRUE(QFile::link(dir.path(QStringLiteral("sys/devices/pci0000:00/block/") + device),
                                dir.path(QStringLiteral("sys/dev/block/") + numbers)));
    };
    number("8:1", "sda/sda1");
    number("8:2", "sda/sda2");
    number("8:3", "sda/sda3");
    number("8:17", "sdb/sdb1");
    // The link is relative and its target, such as dev/sda2, is not created, so a label has to be
    // matched by the name the link points to.
    const auto label = [&](const QString &name, const QString &device) {
        ASSERT_TRUE(QFile::link("../../" + device, dir.path("dev/disk/by-label/" + name)));
    };
    label("EFI", "sda1");
    // The backslash sequence is part of the link's name: udev writes a space as \x20, and the
    // expected label has it decoded.
    label("Debian\\x20Root", "sda2");
    label("Data", "sdb1");
    sources.sysRoot = dir.path("sys");

    // The places are the device number, the mount point and the source. The shared:1 field is
    // optional and some rows below do without it, so the part after the lone hyphen has no fixed
    // position.
    const QString line = "29 1 %1 / %2 rw,relatime shared:1 - ext4 %3 rw,errors=remount-ro\n";
    const struct
    {
        const char *what;
        // For the first row the way is 8:2, then sda/sda2, then the label link ending in sda2,
        // giving Debian Root. Numbers such as 0:40 have no link under sys/dev/block, so those
        // roots end at Computer, even when an earlier root line had a label.
        QString mountInfo;
        const char *name;
    } cases[] = {
        { "the label of the root's device",
          "24 29 0:22 / /sys rw - sysfs sysfs rw\n" + line.arg("8:2", "/", "/dev/sda2")
                  + line.arg("8:1", "/boot/efi", "/dev/sda1"),
          "Debian Root" },
        { "the last mount on the root covers the earlier",
          line.arg("8:2", "/", "/dev/sda2") + line.arg("8:17", "/", "/dev/sdb1"), "Data" },
        { "a root of a container's overlay", "30 1 0:40 / / rw - overlay overlay rw\n",
          "Computer" },
        { "a root on a file system without a device",
          line.arg("8:2", "/", "/dev/sda2") + "31 1 0:41 / / rw - tmpfs tmpfs rw\n", "Computer" },
        { "a device without a label", line.arg("8:3", "/", "/dev/sda3"), "Computer" },
        { "no root in the table", line.arg("8:2", "/home", "/dev/sda2"), "Computer" },
        { "a damaged table", "8:2 / / - ext4\ngarbage\n\n", "Computer" },
    };
    for (const auto &c : cases) {
        write("mountinfo", c.mountInfo.toUtf8());
        EXPECT_EQ(DesktopNames::startupDisk(sources), QString::fromUtf8(c.name)) << c.what;
    }
    sources.mountInfo = dir.path("missing");
    EXPECT_EQ(DesktopNames::startupDisk(sources), "Computer");
    EXPECT_EQ(DesktopNames::settings(), "Settings");
}

TEST(DesktopNames, TheEnvironmentNamesTheSourcesAndAnswersAreKept)
{
    const ScopedEnvironmentVariable desktops("XDG_CURRENT_DESKTOP", "X-Cinnamon:GNOME");
    // A set LC_ALL would override LC_MESSAGES; an empty one counts as unset.
    const ScopedEnvironmentVariable all("LC_ALL", "");
    const ScopedEnvironmentVariable messages("LC_MESSAGES", "C.UTF-8");
    const auto sources = DesktopNames::Sources::current();
    EXPECT_EQ(sources.configHome, TestEnvironment::configHome());
    EXPECT_EQ(sources.dataHome, TestEnvironment::dataHome());
    // The variable is split at its colons, keeps its order and is turned to lower case to fit the
    // list file names.
    EXPECT_EQ(sources.desktops, QStringList({ "x-cinnamon", "gnome" }));
    EXPECT_EQ(sources.locale, "") << "the C locale has no language";

    // The user's own default is found whatever the system has.
    QDir().mkpath(TestEnvironment::dataHome() + "/applications");
    QFile list(TestEnvironment::configHome() + "/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(defaults("test-fm.desktop"));
    // Closing flushes the buffered text, without which the lookup could read an empty list.
    list.close();
    QFile desktop(TestEnvironment::dataHome() + "/applications/test-fm.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write(entry("Test FM"));
    desktop.close();
    EXPECT_EQ(DesktopNames::fileManager(), "Test FM");

    // Kept while the sources stay the same, so asking again reads nothing.
    ASSERT_TRUE(desktop.remove());
    EXPECT_EQ(DesktopNames::fileManager(), "Test FM");
    // The changed locale makes the sources differ from the kept ones, so the removed entry is now
    // noticed.
    const ScopedEnvironmentVariable other("LC_MESSAGES", "de_DE.UTF-8");
    EXPECT_EQ(DesktopNames::fileManager(), "Files") << "other sources are asked afresh";
}
