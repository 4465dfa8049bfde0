/*
 * Runs copy, move, create and remove on real files in temporary folders and checks that an
 * operation either finishes or changes nothing visible. Trees are compared as text: lines() walks
 * a folder, snapshot() joins the result, and a snapshot taken before an operation is compared with
 * one taken after it. To break a copy midway, runWithFileSizeLimit() forks a child that may not
 * write large files, and InterruptedCopy runs the same three checks for files and folders, within
 * and across file systems.
 */
#include "files/FileOperations.h"
#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileOperations;

namespace {

// The marker keeps a file that cannot be opened apart from an empty one in a snapshot.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString linkText(const QString &path)
{
    char target[4096];
    // readlink adds no terminating null, so the text is cut by the returned length; a failure
    // gives a null string.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, int(length)));
}

QStringList lines(const QString &root);

/// Every path below the folder with its contents (files) or link text.
std::string snapshot(const QString &root)
{
    return lines(root).join('\n').toStdString();
}

// Recurses into subfolders and puts their name before each inner line, so makeTree() gives four
// lines, such as "inner/deeper/c.sh = #!/bin/sh" and "link-to-b -> inner/b.txt". An empty folder
// gives no line and so does not show in a snapshot. Sorting by name makes two listings comparable
// whatever order the file system returns.
QStringList lines(const QString &root)
{
    QStringList result;
    const QDir dir(root);
    for (const auto &info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                           QDir::Name)) {
        const QString name = info.fileName();
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be entered and listed as if its contents were there.
        if (info.isSymLink())
            result << name + " -> " + linkText(info.absoluteFilePath());
        else if (info.isDir())
            for (const auto &inner : lines(info.absoluteFilePath()))
                result << name + "/" + inner;
        else
            result << name + " = " + QString::fromUtf8(contents(info.absoluteFilePath()));
    }
    return result;
}

mode_t modeOf(const QString &path)
{
    struct stat info;
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

/// A small tree: nested folders, a file with its own permissions and a link.
void makeTree(TestDir &dir, const QString &root)
{
    dir.makeFile(root + "/a.txt", "alpha");
    dir.makeFile(root + "/inner/b.txt", "beta");
    dir.makeFile(root + "/inner/deeper/c.sh", "#!/bin/sh");
    dir.setPermissions(root + "/inner/deeper/c.sh", 0750);
    // The link text is relative, so a copied link carries the same text and points into the copy.
    QFile::link("inner/b.txt", dir.path(root + "/link-to-b"));
}

TEST(FileOperations, CopiesFoldersWholeWithLinksAsLinks)
{
    TestDir dir;
    makeTree(dir, "src");
    ASSERT_TRUE(FileOperations::copyItem(dir.path("src"), dir.path("dst")));
    EXPECT_EQ(snapshot(dir.path("dst")), snapshot(dir.path("src")));
    EXPECT_TRUE(QFileInfo(dir.path("dst/link-to-b")).isSymLink());
    // Snapshots hold neither permissions nor times, so these are compared apart.
    EXPECT_EQ(modeOf(dir.path("dst/inner/deeper/c.sh")), 0750u);
    EXPECT_EQ(QFileInfo(dir.path("dst/a.txt")).lastModified(),
              QFileInfo(dir.path("src/a.txt")).lastModified());
}

TEST(FileOperations, NeverReplacesAnythingNorFollowsADanglingLink)
{
    TestDir dir;
    dir.makeFile("source.txt", "new");
    dir.makeFile("taken.txt", "old");
    // The link's target is missing but its folder exists, made on the next line. Writing through
    // the link would therefore succeed and create the file, which the last check would catch.
    QFile::link(dir.path("elsewhere/created-through-link"), dir.path("dangling"));
    dir.makeFolder("elsewhere");

    EXPECT_TRUE(FileOperations::itemExists(dir.path("dangling")));
    EXPECT_FALSE(FileOperations::itemExists(dir.path("nothing")));
    for (const QString target : { "taken.txt", "dangling" }) {
        EXPECT_FALSE(FileOperations::copyItem(dir.path("source.txt"), dir.path(target)));
        EXPECT_FALSE(FileOperations::moveItem(dir.path("source.txt"), dir.path(target)));
        EXPECT_FALSE(FileOperations::createFile(dir.path(target), "bytes"));
    }
    EXPECT_EQ(contents(dir.path("taken.txt")), QByteArray("old"));
    EXPECT_EQ(contents(dir.path("source.txt")), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(dir.path("elsewhere/created-through-link")));
}

TEST(FileOperations, AFailedCopyLeavesNothingBehind)
{
    TestDir dir;
    makeTree(dir, "src");
    dir.setPermissions("src/inner/deeper", 0000);
    EXPECT_FALSE(FileOperations::copyItem(dir.path("src"), dir.path("dst")));
    EXPECT_FALSE(FileOperations::itemExists(dir.path("dst")));
}

TEST(FileOperations, AFailedCopyLeavesNoReadOnlyFolderBehind)
{
    // Folders copied before the failure already carry their sources'
    // permissions; read-only ones must not keep their copies from going.
    TestDir dir;
    dir.makeFile("src/secret/x", "x");
    // Entries are made before the permissions are taken away, since a folder with mode 0555 takes
    // no new ones. Removing entries needs write permission on their folder as well, so a cleanup
    // that leaves the copied mode alone would get stuck.
    for (int i = 0; i < 8; ++i) {
        const QString folder = QStringLiteral("src/read-only-%1").arg(i);
        dir.makeFile(folder + "/file", "f");
        dir.makeFolder(folder + "/inner");
        dir.setPermissions(folder + "/inner", 0555);
        dir.setPermissions(folder, 0555);
    }
    dir.setPermissions("src/secret", 0000);
    // The unsorted listing shows the order in which the folder is read. When secret comes first,
    // no read-only folder would have been copied before the failure, and the test would prove
    // nothing.
    const QStringList order
            = QDir(dir.path("src"))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (order.first() == "secret")
        GTEST_SKIP() << "the failing folder would be copied first";

    EXPECT_FALSE(FileOperations::copyItem(dir.path("src"), dir.path("dst")));
    EXPECT_FALSE(FileOperations::itemExists(dir.path("dst"))) << snapshot(dir.path("dst"));
}

TEST(FileOperations, MoveRefusesAFolderIntoItself)
{
    TestDir dir;
    makeTree(dir, "src");
    EXPECT_FALSE(FileOperations::moveItem(dir.path("src"), dir.path("src/inner/src")));
    EXPECT_EQ(lines(dir.path("src")).size(), 4);
}

TEST(FileOperations, CreateFileWritesExactlyTheBytes)
{
    TestDir dir;
    ASSERT_TRUE(FileOperations::createFile(dir.path("empty"), {}));
    ASSERT_TRUE(FileOperations::createFile(dir.path("data"), QByteArray("\0\1\2", 3)));
    EXPECT_EQ(QFileInfo(dir.path("empty")).size(), 0);
    EXPECT_EQ(contents(dir.path("data")), QByteArray("\0\1\2", 3));
    dir.setPermissions(".", 0555);
    EXPECT_FALSE(FileOperations::createFile(dir.path("denied"), "x"));
}

TEST(FileOperations, MovesAcrossFileSystemsByCopyThenRemove)
{
    TestDir dir;
    auto other = folderOnAnotherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system";
    makeTree(dir, "src");
    const std::string before = snapshot(dir.path("src"));
    const QString target = other->filePath("moved");
    ASSERT_TRUE(FileOperations::moveItem(dir.path("src"), target));
    EXPECT_EQ(snapshot(target), before);
    EXPECT_FALSE(FileOperations::itemExists(dir.path("src")));

    other->setAutoRemove(true);
    restorePermissions(other->path());
}

TEST(FileOperations, AMoveAcrossFileSystemsThatCannotRemoveTheSourceChangesNothing)
{
    TestDir dir;
    auto other = folderOnAnotherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system";
    makeTree(dir, "locked/src");
    // The source can still be read and copied, but its entry cannot be taken out of the locked
    // folder. Since src itself stays writable, a move that emptied it first would lose the files
    // before failing; the snapshot would show that.
    dir.setPermissions("locked", 0555);
    const std::string before = snapshot(dir.path("locked"));
    const QString target = other->filePath("moved");
    EXPECT_FALSE(FileOperations::moveItem(dir.path("locked/src"), target));
    EXPECT_EQ(snapshot(dir.path("locked")), before);
    EXPECT_FALSE(FileOperations::itemExists(target));
}

TEST(FileOperations, RemoveTakesLinksNotTheirTargets)
{
    TestDir dir;
    dir.makeFile("keep/precious.txt", "precious");
    dir.makeFolder("doomed");
    QFile::link(dir.path("keep"), dir.path("doomed/link-to-keep"));
    ASSERT_TRUE(FileOperations::removeItem(dir.path("doomed")));
    EXPECT_FALSE(FileOperations::itemExists(dir.path("doomed")));
    EXPECT_EQ(contents(dir.path("keep/precious.txt")), QByteArray("precious"));
}

/// How a child process that ran an operation ended.
struct ChildEnd
{
    bool signalled{ false };
    int signal{ 0 };
    int status{ -1 };
};

/// Runs the operation in a child process whose files may not grow beyond
/// the limit: the kernel kills it with SIGXFSZ at the first write past it,
/// or, when the child ignores that signal, fails the write with EFBIG, as a
/// full disk would. The child exits with 0 when the operation succeeded.
ChildEnd runWithFileSizeLimit(rlim_t limit, bool killed, const std::function<bool()> &operation)
{
    // The child works on copies of the objects in memory but on the same files on disk. It leaves
    // with _exit(), which runs no destructors, so the parent's temporary folders are not cleaned
    // up under it.
    const pid_t child = ::fork();
    if (child == 0) {
        // Done before the limit exists. With the signal ignored, a write past the limit returns an
        // error and the operation can clean up.
        if (!killed)
            ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit rlimit
        {
            limit, limit
        };
        ::setrlimit(RLIMIT_FSIZE, &rlimit);
        ::_exit(operation() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildEnd end;
    end.signalled = WIFSIGNALED(status);
    end.signal = end.signalled ? WTERMSIG(status) : 0;
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

// 1 MiB: the small files of makeTree() stay well below it, the 4 MiB ones cross it a quarter of
// the way.
constexpr rlim_t kChildFileSizeLimit = 1024 * 1024;

/// Four times what the child may write, in a tree with a few small files.
void makeLargeTree(TestDir &dir, const QString &root)
{
    makeTree(dir, root);
    dir.makeFile(root + "/inner/large.bin", QByteArray(4 * kChildFileSizeLimit, 'x'));
}

struct InterruptionCase
{
    // Also becomes part of the test's name, so it holds letters and no spaces.
    const char *name;
    /// Copies or moves the item at the source path to the target path.
    std::function<platform::Status(const QString &, const QString &)> operation;
    bool acrossFileSystems;
    bool folder;
};

void PrintTo(const InterruptionCase &row, std::ostream *os)
{
    *os << row.name;
}

// Prepares a source above the child's limit and an empty target folder, on the same or another
// file system, for one row.
class InterruptedCopy : public testing::TestWithParam<InterruptionCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().acrossFileSystems) {
            m_other = folderOnAnotherFileSystem(m_dir.path());
            // A skip here keeps the test body from running, but TearDown() still runs and has to
            // cope with no other folder.
            if (!m_other)
                GTEST_SKIP() << "no second file system";
            m_other->setAutoRemove(true);
            m_targetFolder = m_other->path();
        } else {
            m_targetFolder = m_dir.makeFolder("target");
        }
        if (GetParam().folder) {
            makeLargeTree(m_dir, "from/src");
            m_source = m_dir.path("from/src");
        } else {
            m_source = m_dir.makeFile("from/large.bin", QByteArray(4 * kChildFileSizeLimit, 'x'));
        }
        // Taken of the parent folder, so that it works alike for a single file and a tree.
        m_before = snapshot(m_dir.path("from"));
        m_target = m_targetFolder + "/copy";
    }

    void TearDown() override
    {
        if (m_other)
            restorePermissions(m_other->path());
    }

    QStringList targetFolderNames() const
    {
        // Hidden names are included so that a partly built copy under a dot name is seen.
        return QDir(m_targetFolder)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    TestDir m_dir;
    std::unique_ptr<QTemporaryDir> m_other;
    QString m_targetFolder;
    QString m_source;
    QString m_target;
    std::string m_before;
};

TEST_P(InterruptedCopy, AProcessKilledMidwayLeavesNothingUnderTheFinalName)
{
    const auto &operation = GetParam().operation;
    const QString from = m_source;
    const QString to = m_target;
    // The signal stays deadly, so the child dies at the write that passes 1 MiB and runs no
    // cleanup.
    const ChildEnd end = runWithFileSizeLimit(kChildFileSizeLimit, true,
                                              [&] { return operation(from, to).ok(); });
    ASSERT_TRUE(end.signalled) << "the copy ran to its end, status " << end.status;
    EXPECT_EQ(end.signal, SIGXFSZ);

    EXPECT_FALSE(QFileInfo::exists(m_target)) << "a part of a copy appeared under the final name";
    EXPECT_EQ(snapshot(m_dir.path("from")), m_before) << "the source is whole";
    // The part built so far stays hidden, as nothing was left to remove it.
    for (const QString &name : targetFolderNames())
        EXPECT_TRUE(name.startsWith('.')) << name.toStdString();
}

TEST_P(InterruptedCopy, ACopyThatRunsOutOfSpaceFailsAndLeavesNothingBehind)
{
    const auto &operation = GetParam().operation;
    const QString from = m_source;
    const QString to = m_target;
    const ChildEnd end = runWithFileSizeLimit(kChildFileSizeLimit, false,
                                              [&] { return operation(from, to).ok(); });
    ASSERT_FALSE(end.signalled);
    EXPECT_EQ(end.status, 1) << "the operation reports its failure";

    // Here the process outlives the failed write, so unlike after a kill its hidden part must be
    // gone as well.
    EXPECT_TRUE(targetFolderNames().isEmpty()) << targetFolderNames().join(", ").toStdString();
    EXPECT_EQ(snapshot(m_dir.path("from")), m_before) << "the source is whole";
}

TEST_P(InterruptedCopy, AnUninterruptedCopyLeavesOnlyTheFinalName)
{
    ASSERT_TRUE(GetParam().operation(m_source, m_target));
    EXPECT_EQ(targetFolderNames(), QStringList{ "copy" });
    // makeTree() gives four lines and large.bin the fifth.
    if (GetParam().folder)
        EXPECT_EQ(lines(m_target).size(), 5);
    else
        EXPECT_EQ(QFileInfo(m_target).size(), qint64(4 * kChildFileSizeLimit));
}

// Moves are listed across file systems, where a rename is impossible and the bytes have to be
// copied, so there is something to interrupt.
INSTANTIATE_TEST_SUITE_P(
        Operations, InterruptedCopy,
        testing::Values(InterruptionCase{ "copyOfAFile", &FileOperations::copyItem, false, false },
                        InterruptionCase{ "copyOfAFolder", &FileOperations::copyItem, false, true },
                        InterruptionCase{ "copyOfAFileToAnotherFileSystem",
                                          &FileOperations::copyItem, true, false },
                        InterruptionCase{ "moveOfAFileToAnotherFileSystem",
                                          &FileOperations::moveItem, true, false },
                        InterruptionCase{ "moveOfAFolderToAnotherFileSystem",
                                          &FileOperations::moveItem, true, true }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(FileOperations, ANewFileThatRunsOutOfSpaceLeavesNothingBehind)
{
    TestDir dir;
    const QString path = dir.path("clipping.txt");
    // Both turns use the same path, so the first must leave it free for the second.
    for (const bool killed : { true, false }) {
        SCOPED_TRACE(killed ? "killed" : "out of space");
        const ChildEnd end = runWithFileSizeLimit(kChildFileSizeLimit, killed, [&] {
            return FileOperations::createFile(path, QByteArray(4 * kChildFileSizeLimit, 'x')).ok();
        });
        EXPECT_TRUE(killed ? end.signalled : end.status == 1);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
