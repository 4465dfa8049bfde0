/*
 * Checks where the trash lies, how its folder is recognized, what an item's description says, and
 * how an item is put into it. The first tests work on paths and text alone, while those of the
 * fixture move real files into the trash below the test's own data home. A put involves two
 * folders, one for the items and one for their descriptions, and the tests look into both
 * afterwards. What they guard is that the two stay in step: an item and its description share a
 * name, and a failure leaves neither behind.
 */
#include "files/Trash.h"

#include "ScopedEnvironmentVariable.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "core/FileURL.h"
#include "files/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ctime>

using platform::Trash;

namespace {

TEST(Trash, IsTheFilesFolderOfTheDataHomesTrash)
{
    // An absolute data home is used with or without a slash at its end. An empty or relative one
    // gives way to .local/share in the home folder, and with no home folder either there is no
    // trash at all.
    const struct
    {
        QByteArray dataHome;
        QByteArray home;
        std::optional<QString> folder;
    } cases[] = {
        { "/data/me", "/home/me", QStringLiteral("file:///data/me/Trash/files/") },
        { "/data/me/", "/home/me", QStringLiteral("file:///data/me/Trash/files/") },
        { "", "/home/me", QStringLiteral("file:///home/me/.local/share/Trash/files/") },
        { "relative/data", "/home/me",
          QStringLiteral("file:///home/me/.local/share/Trash/files/") },
        { "", "", std::nullopt },
    };
    for (const auto &row : cases) {
        // Both variables are set for each row, so that neither the real environment nor the row
        // before can decide the outcome.
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", row.dataHome);
        ScopedEnvironmentVariable home("HOME", row.home);
        const auto folder = Trash::filesFolder();
        EXPECT_EQ(folder.has_value(), row.folder.has_value()) << row.dataHome.constData();
        // The check above reports a mismatch without ending the loop, so both sides must hold a
        // value before they are dereferenced.
        if (folder && row.folder) {
            EXPECT_EQ(*folder, QUrl(*row.folder)) << row.dataHome.constData();
        }
    }
}

TEST(Trash, FollowsTheTestsOwnDataHome)
{
    const auto folder = Trash::filesFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->toLocalFile(), TestEnvironment::dataHome() + QStringLiteral("/Trash/files/"));
}

TEST(Trash, KnowsItsFilesFolderHoweverItIsWritten)
{
    const QString files = TestEnvironment::dataHome() + QStringLiteral("/Trash/files");
    // The folder has to exist, because the spelling through the link below can only be matched by
    // resolving it on disk.
    QDir().mkpath(files);
    TestDir elsewhere;
    // Through this link the files folder gets a path that shares no text with the usual one but
    // its last part. Comparing cleaned-up strings would not be enough to recognize it.
    QFile::link(TestEnvironment::dataHome() + QStringLiteral("/Trash"),
                elsewhere.path(QStringLiteral("link")));
    for (const QString &written : { files, files + u'/', files + QStringLiteral("/../files/."),
                                    elsewhere.path(QStringLiteral("link/files")) })
        EXPECT_TRUE(Trash::isFilesFolder(QUrl::fromLocalFile(written))) << written.toStdString();
    // Near misses: the parent, the sibling, a folder inside, and an unrelated folder. Only the
    // files folder itself may match.
    for (const QString &other : { TestEnvironment::dataHome() + QStringLiteral("/Trash"),
                                  TestEnvironment::dataHome() + QStringLiteral("/Trash/info"),
                                  files + QStringLiteral("/inner"), elsewhere.path() })
        EXPECT_FALSE(Trash::isFilesFolder(QUrl::fromLocalFile(other))) << other.toStdString();
    // A URL that is not a local file has no path on disk to compare, and must be turned down.
    EXPECT_FALSE(Trash::isFilesFolder(QUrl(QStringLiteral("quaddle:///recents"))));
}

TEST(Trash, DescribesThePathEscapedAndTheLocalTimeToTheSecond)
{
    // The 750 milliseconds check that the time is cut and not rounded: 12:00:09.750 UTC is
    // 17:30:09 in the zone set below, not 17:30:10.
    const QDateTime date(QDate(2024, 3, 5), QTime(12, 0, 9, 750), Qt::UTC);
    const struct
    {
        QString path;
        QByteArray line;
    } cases[] = {
        { QStringLiteral("/home/me/notes.txt"), "Path=/home/me/notes.txt" },
        { QStringLiteral("/home/me/two words & more%.txt"),
          "Path=/home/me/two%20words%20%26%20more%25.txt" },
        { QStringLiteral("/home/me/Übung/é#?.md"), "Path=/home/me/%C3%9Cbung/%C3%A9%23%3F.md" },
        { QStringLiteral("/home/me/a\\b=c"), "Path=/home/me/a%5Cb%3Dc" },
        { QStringLiteral("/home/me/line\nbreak"), "Path=/home/me/line%0Abreak" },
    };
    {
        // A zone of its own, so that local time cannot pass for UTC.
        ScopedEnvironmentVariable zone("TZ", "XYZ-5:30");
        // The C library keeps the zone it has read, so it must be told to look at TZ again. POSIX
        // counts offsets westward, which makes "XYZ-5:30" five and a half hours ahead of UTC.
        tzset();
        for (const auto &row : cases) {
            // Slashes stay as they are and other special characters are escaped byte by byte in
            // UTF-8, so "é" becomes %C3%A9. An escaped line break keeps the path on its one line.
            const QByteArray text = Trash::infoText(row.path, date);
            EXPECT_EQ(text, "[Trash Info]\n" + row.line + "\nDeletionDate=2024-03-05T17:30:09\n")
                    << row.path.toStdString();
        }
    }
    // Runs after the block has ended and its TZ override with it, so that later tests do not
    // compute local time in the made-up zone.
    tzset();
}

/// Items put into the test's own Trash.
class TrashPut : public testing::Test
{
protected:
    // This path ends in a slash and the one below is used without, hence the different ways in
    // which the tests append names.
    QString filesPath() const { return Trash::filesFolder()->toLocalFile(); }
    QString infoPath() const { return *Trash::infoFolder(); }
    // Hidden entries are included, so that a leftover temporary file with a leading dot would show
    // up in the comparisons.
    QStringList names(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                      QDir::Name);
    }
    // The trash picks the destination and calls back with it, and the callback does the actual
    // move. The date is the fixture's fixed one, so a test can work out the exact description to
    // expect.
    platform::Result<QString> move(const QString &path)
    {
        return Trash::put(path, date, [path](const QString &destination) {
            return platform::FileOperations::moveItem(path, destination);
        });
    }

    TestDir dir;
    const QDateTime date{ QDate(2024, 6, 1), QTime(8, 30, 0), Qt::UTC };
};

TEST_F(TrashPut, MakesItsFoldersAndDescribesTheItemBesideIt)
{
    const QString path = dir.makeFile(QStringLiteral("report.txt"), "R");
    // Makes sure that the folders found afterwards were created by the put itself.
    ASSERT_FALSE(QFileInfo::exists(TestEnvironment::dataHome() + QStringLiteral("/Trash")));
    const auto trashed = move(path);
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    EXPECT_EQ(*trashed, filesPath() + QStringLiteral("report.txt"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(names(filesPath()), QStringList{ "report.txt" });
    EXPECT_EQ(names(infoPath()), QStringList{ "report.txt.trashinfo" });
    QFile info(infoPath() + QStringLiteral("/report.txt.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readAll(), Trash::infoText(path, date));
    // In Qt's permission flags 0x0070 is the group and 0x0007 everybody else, so a zero here means
    // that only the owner has access.
    for (const QString &folder :
         { TestEnvironment::dataHome() + QStringLiteral("/Trash"), filesPath(), infoPath() })
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the user's alone";
}

TEST_F(TrashPut, TakesANameFreeInBothFolders)
{
    QDir().mkpath(filesPath());
    QDir().mkpath(infoPath());
    // "a.txt" is taken in files/, "a 2.txt" only by a description whose
    // item is gone; "a 3.txt" is free in both.
    QFile(filesPath() + QStringLiteral("a.txt")).open(QIODevice::WriteOnly);
    // Opening for writing creates the file, and the temporary object closes it at once. It stays
    // empty, which the last check of this test relies on.
    QFile(infoPath() + QStringLiteral("/a 2.txt.trashinfo")).open(QIODevice::WriteOnly);
    const QString path = dir.makeFile(QStringLiteral("a.txt"), "new");
    const auto trashed = move(path);
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    EXPECT_EQ(*trashed, filesPath() + QStringLiteral("a 3.txt"));
    EXPECT_EQ(names(filesPath()), QStringList({ "a 3.txt", "a.txt" }));
    EXPECT_EQ(names(infoPath()), QStringList({ "a 2.txt.trashinfo", "a 3.txt.trashinfo" }));
    QFile kept(infoPath() + QStringLiteral("/a 2.txt.trashinfo"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().isEmpty()) << "another item's description stays as it was";
}

TEST_F(TrashPut, ALongNameIsShortenedSoThatItsDescriptionFits)
{
    const QString name = QString(240, u'n') + QStringLiteral(".txt");
    const auto trashed = move(dir.makeFile(name, "x"));
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    const QString kept = QFileInfo(*trashed).fileName();
    EXPECT_TRUE(kept.endsWith(QStringLiteral(".txt")));
    // The bound is in UTF-8 bytes and not characters, since Linux file systems commonly allow 255
    // bytes for one name. The description's name is the longer of the two by the ten bytes of
    // ".trashinfo".
    EXPECT_LE((kept + QStringLiteral(".trashinfo")).toUtf8().size(), 255);
    EXPECT_EQ(names(infoPath()), QStringList{ kept + QStringLiteral(".trashinfo") });
}

// The source does not exist, so the move inside the callback fails. Its error must reach the
// caller, and no description may remain for an item that never arrived.
TEST_F(TrashPut, AFailedPlacementLeavesNoDescription)
{
    const QString path = dir.path(QStringLiteral("missing.txt"));
    const auto trashed = move(path);
    EXPECT_FALSE(trashed);
    EXPECT_FALSE(trashed.error().isEmpty());
    EXPECT_TRUE(names(infoPath()).isEmpty());
    EXPECT_TRUE(names(filesPath()).isEmpty());
}

TEST_F(TrashPut, AnUnwritableTrashFailsWithoutPlacingAnything)
{
    QDir().mkpath(infoPath());
    QDir().mkpath(filesPath());
    // Without write permission no description can be created in the folder. Root would not be held
    // back, so the test needs an ordinary user.
    ASSERT_TRUE(QFile::setPermissions(infoPath(), QFile::ReadOwner | QFile::ExeOwner));
    const QString path = dir.makeFile(QStringLiteral("kept.txt"), "K");
    const auto trashed = move(path);
    // Write access comes back before the checks, so that the folder is usable again whichever of
    // them fails.
    QFile::setPermissions(infoPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(trashed);
    EXPECT_TRUE(QFileInfo::exists(path)) << "an item that cannot be described stays";
    EXPECT_TRUE(names(filesPath()).isEmpty());
}

} // namespace
