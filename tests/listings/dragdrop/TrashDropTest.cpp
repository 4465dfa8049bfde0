/*
 * Drops files and text onto the user's Trash through PasteboardDropHandler::routeDrop and checks
 * what ends up on disk. Each item that arrives in the Trash's files folder must have a matching
 * .trashinfo entry in the info folder, recording where it came from and when. The tests compare
 * both folders by name and content, along with the beeps, toasts and change notices that the
 * fixture collects. The clock is fixed before a test body runs, which makes dates and generated
 * names predictable.
 */
#include "DropFixture.h"
#include "RealHome.h"
#include "TestEnvironment.h"
#include "core/FileURL.h"
#include "dragdrop/PasteboardDropHandler.h"
#include "files/Trash.h"

#include <QMimeData>

namespace {

using namespace platform::ModifierFlag;

/// Drops onto the user's Trash, as the sidebar's Trash row takes them.
class TrashDrop : public DropFixture
{
protected:
    // Member initializers run before this body, so m_date already has its value although it is
    // declared further down.
    TrashDrop() { m_clock.setCurrentDate(m_date); }

    QUrl trash() const { return *platform::Trash::filesFolder(); }
    QString trashPath(const QString &name = {}) const
    {
        return platform::FileURL::appending(platform::FileURL::path(trash()), name);
    }
    QString infoPath(const QString &name = {}) const
    {
        return platform::FileURL::appending(*platform::Trash::infoFolder(), name);
    }
    // Hidden entries are included so that stray dot files show up too. A folder that does not
    // exist gives an empty list, just like an empty one.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                      QDir::Name);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened from passing for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    bool drop(const QList<QUrl> &urls, const QUrl &into)
    {
        QMimeData data;
        data.setUrls(urls);
        return PasteboardDropHandler::routeDrop(&data, into);
    }

    const QDateTime m_date{ QDate(2024, 11, 2), QTime(16, 5, 42), Qt::UTC };
};

TEST_F(TrashDrop, FilesDroppedOnTheTrashAreDescribedSoThatTheyCanBePutBack)
{
    const QString first = m_dir.makeFile("src/notes.txt", "N");
    const QString second = m_dir.makeFile("src/my photos/a b.jpg", "J");
    ASSERT_TRUE(drop({ m_dir.url("src/notes.txt"), m_dir.url("src/my photos/a b.jpg") }, trash()));

    EXPECT_EQ(entries(trashPath()), QStringList({ "a b.jpg", "notes.txt" }));
    EXPECT_EQ(entries(infoPath()), QStringList({ "a b.jpg.trashinfo", "notes.txt.trashinfo" }));
    // The clock is set in UTC, but the description holds local time without a zone, so the
    // expected text has to be converted.
    const QString date = m_date.toLocalTime().toString("yyyy-MM-dd'T'HH:mm:ss");
    EXPECT_EQ(read(infoPath("notes.txt.trashinfo")),
              "[Trash Info]\nPath=" + QUrl::toPercentEncoding(first, "/")
                      + "\nDeletionDate=" + date.toUtf8() + "\n");
    EXPECT_TRUE(read(infoPath("a b.jpg.trashinfo")).contains("/my%20photos/a%20b.jpg\n"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(m_beeps.count(), 0);
    EXPECT_TRUE(m_changed.contains(trash()));
}

TEST_F(TrashDrop, ATakenNameInTheTrashGetsANumberInsteadOfARefusal)
{
    m_dir.makeFile("one/report.txt", "first");
    m_dir.makeFile("two/report.txt", "second");
    // With Command held the drop copies, and without it the next one moves; the checks on the two
    // source files below rely on this.
    m_keyboard.setModifierFlags(command);
    ASSERT_TRUE(drop({ m_dir.url("one/report.txt") }, trash()));
    m_keyboard.setModifierFlags(0);
    ASSERT_TRUE(drop({ m_dir.url("two/report.txt") }, trash()));

    EXPECT_EQ(entries(trashPath()), QStringList({ "report 2.txt", "report.txt" }));
    EXPECT_EQ(entries(infoPath()),
              QStringList({ "report 2.txt.trashinfo", "report.txt.trashinfo" }));
    EXPECT_EQ(read(trashPath("report.txt")), "first");
    EXPECT_EQ(read(trashPath("report 2.txt")), "second");
    // The number belongs to the name in the Trash alone: Path still ends in two/report.txt, the
    // place to put the file back to.
    EXPECT_TRUE(read(infoPath("report 2.txt.trashinfo"))
                        .contains("Path="
                                  + QUrl::toPercentEncoding(m_dir.path("two/report.txt"), "/")));
    EXPECT_TRUE(QFileInfo::exists(m_dir.path("one/report.txt"))) << "copied, kept";
    EXPECT_FALSE(QFileInfo::exists(m_dir.path("two/report.txt"))) << "moved";
    EXPECT_EQ(toastMessage(), QStringLiteral("Moved report.txt to files"));
}

TEST_F(TrashDrop, TheTrashIsRecognisedHoweverItsURLIsWritten)
{
    m_dir.makeFile("src/a.txt", "A");
    // Names the same folder by a detour, so comparing the URL text alone would miss it and write
    // no description.
    const QUrl written = QUrl::fromLocalFile(trashPath() + QStringLiteral("/../files"));
    ASSERT_TRUE(drop({ m_dir.url("src/a.txt") }, written));
    EXPECT_EQ(entries(infoPath()), QStringList{ "a.txt.trashinfo" });
}

TEST_F(TrashDrop, AnItemThatCannotMoveLeavesNoDescription)
{
    m_dir.makeFile("locked/b.txt", "B");
    // Without write permission on the folder, its entries can be read but not moved out. The drop
    // still counts as taken; the failure is told by the beep.
    m_dir.setPermissions("locked", 0555);
    ASSERT_TRUE(drop({ m_dir.url("locked/b.txt") }, trash()));
    EXPECT_EQ(m_beeps.count(), 1);
    EXPECT_TRUE(entries(infoPath()).isEmpty());
    EXPECT_TRUE(entries(trashPath()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_dir.path("locked/b.txt")));
}

TEST_F(TrashDrop, ContentSavedInTheTrashIsDescribedAsFromTheHomeFolder)
{
    QMimeData data;
    data.setText("a clipping");
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, trash()));
    const QString name = QStringLiteral("Clipping-2024-11-02T16-05-42Z.txt");
    EXPECT_EQ(entries(trashPath()), QStringList{ name });
    EXPECT_EQ(read(trashPath(name)), "a clipping");
    // Text has no earlier location, so the home folder plus the generated name stands in as the
    // original path.
    const QString original
            = platform::FileURL::appending(platform::FileURL::path(RealHome::url()), name);
    EXPECT_TRUE(read(infoPath(name + ".trashinfo"))
                        .contains("Path=" + QUrl::toPercentEncoding(original, "/") + "\n"));
    EXPECT_EQ(toastMessage(), "Saved " + name + " to files");
}

TEST_F(TrashDrop, OtherFoldersGetNoDescriptions)
{
    m_dir.makeFile("src/a.txt", "A");
    m_dir.makeFolder("dst");
    ASSERT_TRUE(drop({ m_dir.url("src/a.txt") }, m_dir.url("dst")));
    // Checks the info folder itself, not just its content: an ordinary drop must not even create
    // it.
    EXPECT_FALSE(QFileInfo::exists(infoPath()));
}

} // namespace
