/*
 * Checks that changes in a mount table become mount and unmount notices. Most of the work is done
 * on an ordinary file that the test rewrites, calling tableChanged() itself; one test instead lets
 * a shell mount a tmpfs in its own namespace and waits for the watch to wake through the event
 * loop. In both, start() comes before the change, because what it finds is the state that later
 * readings are compared with. The notices go to the fixture's own center, which records them in
 * order.
 */
#include "files/MountWatch.h"

#include "TestDir.h"
#include "core/FileURL.h"
#include "core/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using platform::MountWatch;
using platform::NotificationCenter;
using platform::Volumes;

namespace {

struct Notice
{
    QString name;
    QUrl url;
    bool operator==(const Notice &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Notice.
// Failed comparisons then print names and URLs instead of raw bytes.
void PrintTo(const Notice &notice, std::ostream *out)
{
    *out << notice.name.toStdString() << " " << notice.url.toString().toStdString();
}

/// Records the mount notices of a center of its own.
class MountWatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sources.home = QDir::homePath();
        // Matches the /media/me paths in the table used below.
        sources.user = QStringLiteral("me");
        for (const QString &name :
             { Volumes::didMountNotification, Volumes::didUnmountNotification })
            tokens.push_back(center.addObserver(name, [this](const platform::Notification &n) {
                notices.push_back({ n.name, n.object.toUrl() });
            }));
    }

    Notice mounted(const QString &path) const
    {
        return { Volumes::didMountNotification, platform::FileURL::folderURL(path) };
    }
    Notice unmounted(const QString &path) const
    {
        return { Volumes::didUnmountNotification, platform::FileURL::folderURL(path) };
    }

    Volumes::Sources sources;
    NotificationCenter center;
    // Declared after the center, so the tokens are destroyed before it.
    std::vector<platform::ObserverToken> tokens;
    std::vector<Notice> notices;
};

void rewrite(const QString &path, const QByteArray &text)
{
    // In place, as the kernel's table is the same file whatever it says.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    // The text may sit in QFile's buffer until the file is destroyed on return, so the caller must
    // read the table only after this function is done.
    file.write(text);
}

TEST_F(MountWatchTest, PostsANoticeForEachShownVolumeThatCameOrWent)
{
    TestDir dir;
    const QString table = dir.makeFile(QStringLiteral("mountinfo"),
                                       "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                       "90 28 8:17 / /media/me/A rw - vfat /dev/sdb1 rw\n"
                                       "91 28 8:18 / /media/me/B rw - vfat /dev/sdb2 rw\n");
    MountWatch watch(table, sources, &center);
    ASSERT_TRUE(watch.start().ok());
    EXPECT_EQ(watch.mountPoints(),
              QSet<QString>({ QStringLiteral("/"), QStringLiteral("/media/me/A"),
                              QStringLiteral("/media/me/B") }));
    EXPECT_TRUE(notices.empty()) << "what is mounted at the start is no news";

    // Against the first table, A is gone, B is unchanged, and C and D are new. The gvfs mount is
    // new too but must bring no notice, as it is not a volume to show.
    rewrite(table, "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                   "91 28 8:18 / /media/me/B rw - vfat /dev/sdb2 rw\n"
                   "92 28 0:33 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                   "93 28 8:33 / /media/me/C rw - vfat /dev/sdc1 rw\n"
                   "94 28 8:34 / /media/me/D rw - vfat /dev/sdc2 rw\n");
    watch.tableChanged();
    // Comparing vectors makes the order part of the check: the mounts come first, then the
    // unmount.
    EXPECT_EQ(notices, (std::vector<Notice>{ mounted(QStringLiteral("/media/me/C")),
                                             mounted(QStringLiteral("/media/me/D")),
                                             unmounted(QStringLiteral("/media/me/A")) }));

    notices.clear();
    // This passes only if the previous call stored the table it read; compared with the first
    // table, C and D would be announced again.
    watch.tableChanged();
    EXPECT_TRUE(notices.empty()) << "an unchanged table says nothing";
}

TEST_F(MountWatchTest, FailsToStartOnATableThatCannotBeOpened)
{
    MountWatch watch(QStringLiteral("/nonexistent/mountinfo"), sources, &center);
    const auto started = watch.start();
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(started.error().isEmpty());
}

/// A shell in a mount namespace of its own, which mounts a small tmpfs when
/// told to, so that the watch meets a real table changing under it.
class MountingShell
{
public:
    explicit MountingShell(const QString &point)
    {
        m_process.setProgram(QStandardPaths::findExecutable(QStringLiteral("unshare")));
        // The script halts at each read until it gets a line, so the test decides when to mount
        // and unmount. The second sh becomes $0 and the path $1, which spares quoting it inside
        // the script. Private propagation keeps the mount out of the surrounding namespace. The
        // last read keeps the process, and with it its /proc entry, alive after the unmount.
        m_process.setArguments(
                { QStringLiteral("--mount"), QStringLiteral("--propagation"),
                  QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo ready; read x; mount -t tmpfs -o size=1m quaddle \"$1\" "
                                 "&& echo mounted; read x; umount \"$1\" && echo unmounted; "
                                 "read x"),
                  QStringLiteral("sh"), point });
        m_process.start();
    }
    ~MountingShell()
    {
        // The process is ended and waited for before QProcess is destroyed. The namespace goes
        // with its last process, and a tmpfs still mounted there goes too.
        m_process.closeWriteChannel();
        m_process.kill();
        m_process.waitForFinished();
    }

    /// Waits for the shell's next line; false when it says something else.
    bool expect(const QByteArray &line)
    {
        // Output may arrive in pieces, so this waits until a whole line is there. The 5000 ms
        // apply to each wait. A failed mount prints no line on standard output, so it ends in this
        // timeout and gives false.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        return m_process.readLine().trimmed() == line;
    }
    // One newline releases one read in the script. QProcess buffers it and sends it while expect()
    // or the event loop is running.
    void step() { m_process.write("\n"); }
    // unshare replaces itself with the shell instead of forking, so this is also the ID of the
    // process inside the new namespace.
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

TEST_F(MountWatchTest, WakesOnARealMountAndUnmountThroughTheMainLoop)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "needs root and unshare to mount in a namespace of its own";
    const QString point = QDir::homePath() + QStringLiteral("/Stick");
    ASSERT_TRUE(QDir().mkpath(point));
    MountingShell shell(point);
    // The shell speaks only after unshare has done its work. Opening its mountinfo any earlier
    // could catch the old namespace.
    if (!shell.expect("ready"))
        GTEST_SKIP() << "no mount namespace here";

    MountWatch watch(QStringLiteral("/proc/%1/mountinfo").arg(shell.pid()), sources, &center);
    // Started before the shell is released, so the tmpfs is not yet in the first reading and
    // counts as news.
    ASSERT_TRUE(watch.start().ok());
    shell.step();
    if (!shell.expect("mounted"))
        GTEST_SKIP() << "cannot mount in the namespace";
    // Waiting here runs the event loop. Nothing calls tableChanged() in this test, so a notice can
    // come only from the watch waking by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, 5000));
    EXPECT_EQ(notices, std::vector<Notice>{ mounted(point) });

    notices.clear();
    shell.step();
    ASSERT_TRUE(shell.expect("unmounted"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, 5000));
    EXPECT_EQ(notices, std::vector<Notice>{ unmounted(point) });
}

} // namespace
