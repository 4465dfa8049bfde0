/*
 * Moves and copies real files in a temporary folder and checks what each drop leaves behind. Most
 * tests go through the pasteboard handler, where the Command key decides between moving and
 * copying, so the keyboard flags have to be set before the drop. Others call the file handler
 * directly and pass that choice as an argument. The outcome is read from the folders on disk, the
 * current toast, the list of folders announced as changed and the count of beeps.
 */
#include "dragdrop/FileDropHandler.h"
#include "DropFixture.h"
#include "dragdrop/PasteboardDropHandler.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString kSaved = QStringLiteral("checkmark.circle.fill");
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");

class FileDrop : public DropFixture
{
protected:
    // The result tells that the drop held file URLs to handle, not that they arrived: a missing
    // file also gives true, and only the beep reports it.
    bool drop(const QList<QUrl> &urls, const QString &into)
    {
        QMimeData data;
        data.setUrls(urls);
        return PasteboardDropHandler::routeDrop(&data, m_dir.url(into));
    }
};

TEST_F(FileDrop, MovesByDefaultAndAnnouncesBothFolders)
{
    m_dir.makeFile("src/a.txt", "A");
    m_dir.makeFolder("dst");
    ASSERT_TRUE(drop({ m_dir.url("src/a.txt") }, "dst"));

    EXPECT_EQ(names("dst"), QStringList{ "a.txt" });
    EXPECT_TRUE(names("src").isEmpty());
    EXPECT_EQ(toastMessage(), QStringLiteral("Moved a.txt to dst"));
    EXPECT_EQ(toastIcon(), kSaved);
    // The order counts in this comparison: the folder that received the file comes first, then the
    // one it left.
    EXPECT_EQ(m_changed, (QList<QUrl>{ m_dir.url("dst"), m_dir.url("src") }));
    EXPECT_EQ(m_beeps.count(), 0);
}

// Holds the keyboard state at two moments, so that a case can tell a choice made at the start of
// the drag from one made at the drop.
struct ModifierCase
{
    const char *name;
    quint64 whenDragStarted;
    quint64 atDrop;
    bool copies;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const ModifierCase &row, std::ostream *os)
{
    *os << row.name;
}

class FileDropModifiers : public FileDrop, public testing::WithParamInterface<ModifierCase>
{};

TEST_P(FileDropModifiers, OnlyCommandHeldAtTheDropCopies)
{
    m_dir.makeFile("src/a.txt", "A");
    m_dir.makeFolder("dst");
    m_keyboard.setModifierFlags(GetParam().whenDragStarted);
    QMimeData data;
    data.setUrls({ m_dir.url("src/a.txt") });
    // The pasteboard data is already filled under the first flags; changing them only now shows
    // that the state at the drop is what counts.
    m_keyboard.setModifierFlags(GetParam().atDrop);
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url("dst")));

    EXPECT_EQ(names("dst"), QStringList{ "a.txt" });
    EXPECT_EQ(names("src").size(), GetParam().copies ? 1 : 0);
    EXPECT_EQ(toastMessage(), GetParam().copies ? "Copied a.txt to dst" : "Moved a.txt to dst");
    EXPECT_EQ(m_changed.size(), GetParam().copies ? 1 : 2) << "a copy leaves its folder alone";
}

using namespace platform::ModifierFlag;
// Shift next to Command still copies, so the Command bit has to be tested by itself rather than by
// comparing the whole flag value. The case names become part of the test names and therefore must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
        Flags, FileDropModifiers,
        testing::Values(ModifierCase{ "noneMoves", 0, 0, false },
                        ModifierCase{ "commandPressedDuringTheDragCopies", 0, command, true },
                        ModifierCase{ "commandReleasedBeforeTheDropMoves", command, 0, false },
                        ModifierCase{ "optionAloneMoves", 0, option, false },
                        ModifierCase{ "commandWithShiftCopies", 0, command | shift, true }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileDrop, DroppingOnTheFolderItIsInDoesNothing)
{
    m_dir.makeFile("here/a.txt", "A");
    // The second pass reuses the file of the first, which works only because neither a move nor a
    // copy onto its own folder changes anything.
    for (const quint64 flags : { quint64(0), command }) {
        m_keyboard.setModifierFlags(flags);
        ASSERT_TRUE(drop({ m_dir.url("here/a.txt") }, "here"));
        EXPECT_EQ(names("here"), QStringList{ "a.txt" }) << "no duplicate, nothing moved";
        EXPECT_EQ(toastMessage(), std::nullopt);
        EXPECT_TRUE(m_changed.isEmpty());
        EXPECT_EQ(m_beeps.count(), 0);
    }
}

TEST_F(FileDrop, AFolderIsNeverPlacedInsideItself)
{
    m_dir.makeFile("box/inner/deep/file", "x");
    for (const bool copy : { false, true }) {
        // Covers the folder itself, its direct child and a deeper one, so a check of the immediate
        // parent alone would not pass.
        for (const QString target : { "box", "box/inner", "box/inner/deep" }) {
            // Clears the message of the previous pass; the text is the same each time, so an old
            // one would hide a refusal that never came.
            ToastCenter::shared().setCurrent(std::nullopt);
            FileDropHandler::perform(m_dir.url("box"), m_dir.url(target), copy);
            EXPECT_EQ(toastMessage(), QStringLiteral("Can't place “box” inside itself"))
                    << target.toStdString();
            EXPECT_EQ(toastIcon(), kWarning);
        }
    }
    EXPECT_EQ(names("box"), QStringList{ "inner" });
    EXPECT_EQ(names("box/inner"), QStringList{ "deep" });
    EXPECT_EQ(names("box/inner/deep"), QStringList{ "file" });
    EXPECT_TRUE(m_changed.isEmpty());
}

TEST_F(FileDrop, ASymbolicLinkIsNoWayIntoItself)
{
    m_dir.makeFile("box/inner/file", "x");
    // The path of the alias does not begin with that of the box, so comparing the paths as written
    // would let the copy in. Only following the link shows that the target lies inside.
    QFile::link(m_dir.path("box/inner"), m_dir.path("alias"));
    FileDropHandler::perform(m_dir.url("box"), m_dir.url("alias"), true);
    EXPECT_EQ(toastMessage(), QStringLiteral("Can't place “box” inside itself"));
    EXPECT_EQ(names("box/inner"), QStringList{ "file" });

    // The link itself may go anywhere: it is placed as a link.
    ToastCenter::shared().setCurrent(std::nullopt);
    // If the source were followed as well, this would be the inner folder going into itself and
    // would be refused. The link has to count as an item of its own.
    FileDropHandler::perform(m_dir.url("alias"), m_dir.url("box/inner"), false);
    EXPECT_EQ(toastMessage(), QStringLiteral("Moved alias to inner"));
    EXPECT_TRUE(QFileInfo(m_dir.path("box/inner/alias")).isSymLink());
}

TEST_F(FileDrop, ANameTakenInTheFolderIsRefused)
{
    m_dir.makeFile("src/a.txt", "new");
    m_dir.makeFile("dst/a.txt", "old");
    // Moving and copying are both refused here, so neither may overwrite or pick another name.
    for (const quint64 flags : { quint64(0), command }) {
        m_keyboard.setModifierFlags(flags);
        ASSERT_TRUE(drop({ m_dir.url("src/a.txt") }, "dst"));
        EXPECT_EQ(toastMessage(), QStringLiteral("“a.txt” already exists in “dst”"));
        EXPECT_EQ(toastIcon(), kWarning);
    }
    // The two files hold different bytes, which shows that neither replaced the other.
    EXPECT_EQ(contents("src/a.txt"), QByteArray("new"));
    EXPECT_EQ(contents("dst/a.txt"), QByteArray("old"));
    EXPECT_TRUE(m_changed.isEmpty());
}

TEST_F(FileDrop, EachItemOfADropIsHandledOnItsOwn)
{
    m_dir.makeFile("src/a.txt", "A");
    m_dir.makeFile("locked/b.txt", "B");
    m_dir.makeFile("src/c.txt", "C");
    m_dir.makeFolder("dst");
    // Taking a file out of a folder needs write permission on that folder, so b.txt can be read
    // but not moved away.
    m_dir.setPermissions("locked", 0555);

    ASSERT_TRUE(drop({ m_dir.url("src/a.txt"), m_dir.url("locked/b.txt"), m_dir.url("src/c.txt") },
                     "dst"));
    EXPECT_EQ(m_beeps.count(), 1) << "one beep for the one that could not move";
    EXPECT_EQ(names("dst"), (QStringList{ "a.txt", "c.txt" }));
    EXPECT_EQ(names("locked"), QStringList{ "b.txt" });
    // The toast holds the message of the last item that succeeded. It names c.txt, so the failure
    // in the middle neither ended the loop nor replaced the later message.
    EXPECT_EQ(toastMessage(), QStringLiteral("Moved c.txt to dst"));
}

TEST_F(FileDrop, AMissingItemBeeps)
{
    m_dir.makeFolder("dst");
    ASSERT_TRUE(drop({ m_dir.url("gone.txt") }, "dst"));
    EXPECT_EQ(m_beeps.count(), 1);
    EXPECT_EQ(toastMessage(), std::nullopt);
    // Nothing reached the folder, so it must not be announced as changed although it was the
    // target of the drop.
    EXPECT_TRUE(m_changed.isEmpty());
}

TEST_F(FileDrop, FoldersAreCopiedWhole)
{
    m_dir.makeFile("src/project/readme", "read me");
    m_dir.makeFile("src/project/lib/code.cpp", "int x;");
    // A copy that only walked over files would lose this folder, as nothing lies in it.
    m_dir.makeFolder("src/project/empty");
    m_dir.makeFolder("dst");
    m_keyboard.setModifierFlags(command);
    ASSERT_TRUE(drop({ m_dir.url("src/project") }, "dst"));

    EXPECT_EQ(names("dst/project"), (QStringList{ "empty", "lib", "readme" }));
    EXPECT_EQ(contents("dst/project/lib/code.cpp"), QByteArray("int x;"));
    EXPECT_EQ(names("src/project").size(), 3) << "the original stays";
    EXPECT_EQ(toastMessage(), QStringLiteral("Copied project to dst"));
    // The source folder is not announced, because a copy leaves its contents as they were.
    EXPECT_EQ(m_changed, QList<QUrl>{ m_dir.url("dst") });
}

TEST_F(FileDrop, AFailedCopyLeavesNoPartOfItAndBeeps)
{
    m_dir.makeFile("src/project/a", "a");
    m_dir.makeFile("src/project/secret/b", "b");
    // Without permissions the folder cannot be listed, so the copy fails below the top level,
    // where other parts may already have been written. These have to be removed again for the
    // target to end up empty.
    m_dir.setPermissions("src/project/secret", 0000);
    m_dir.makeFolder("dst");
    m_keyboard.setModifierFlags(command);
    ASSERT_TRUE(drop({ m_dir.url("src/project") }, "dst"));
    EXPECT_EQ(m_beeps.count(), 1);
    EXPECT_TRUE(names("dst").isEmpty());
    EXPECT_EQ(toastMessage(), std::nullopt);
    EXPECT_TRUE(m_changed.isEmpty());
}

TEST_F(FileDrop, MovesAFolderToAnotherFileSystem)
{
    // A rename cannot cross file systems, so a move to here has to copy the tree and then remove
    // the original. This path is usually a memory file system on Linux.
    QTemporaryDir other(QStringLiteral("/dev/shm/quaddle-XXXXXX"));
    struct stat a, b;
    // Equal device numbers mean both folders share one file system, where a plain rename would do
    // and the test would prove nothing. Then it is skipped, as it is when either folder cannot be
    // examined.
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(m_dir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";

    m_dir.makeFile("src/project/lib/code.cpp", "int x;");
    // The slash at the end marks the URL as a folder, and the same URL is expected back in the
    // list of changes.
    const QUrl into = QUrl::fromLocalFile(other.path() + "/");
    FileDropHandler::perform(m_dir.url("src/project"), into, false);

    EXPECT_FALSE(QFileInfo::exists(m_dir.path("src/project")));
    QFile moved(other.filePath("project/lib/code.cpp"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("int x;"));
    EXPECT_EQ(m_changed, (QList<QUrl>{ into, m_dir.url("src") }));
    EXPECT_EQ(toastMessage(), "Moved project to " + QFileInfo(other.path()).fileName());
}

} // namespace
