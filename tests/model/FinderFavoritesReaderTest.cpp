/*
 * Builds real bookmark files in a temporary home folder and checks what FinderFavoritesReader
 * makes of them. A fixture works out the candidate paths before each test, and its write helpers
 * then put a keyed archive, a GTK bookmarks file or a KDE places file where the reader looks.
 * Reading goes through sources(), whose order decides which format is used, so tests about
 * precedence leave several files in place at once. Most tests use the fixture's read(), which
 * treats an error as a failure; the last one calls the reader directly because it expects errors.
 */
#include "FinderFavoritesReader.h"
#include "formats/Bookmarks.h"

#include "FileManagerBookmarks.h"
#include "KeyedArchiveBuilder.h"
#include "TestDir.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using FileManagerBookmarks::gtkLine;
using FileManagerBookmarks::href;
using FileManagerBookmarks::KdePlace;
using FinderFavoritesReader::Favorite;
using FinderFavoritesReader::Source;
using Item = KeyedArchiveBuilder::FavoriteItem;

namespace {

// The platform bookmark for a path, as an archive item stores it. A failed creation is reported
// here and gives an empty array, so the test carries on to its own checks.
QByteArray bookmark(const QString &path)
{
    auto created = platform::Bookmarks::create(QUrl::fromLocalFile(path));
    EXPECT_TRUE(created) << path.toStdString();
    return created.valueOr(QByteArray());
}

// Each test gets a fresh fixture, and so its own home folder and candidate list; files written by
// one test are not seen by the next.
class FinderFavoritesReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        candidates = FinderFavoritesReader::candidatePaths(home.path());
        // The candidates share one folder and differ only in their suffix, so making the parent of
        // the first is enough for writing to any index.
        QDir().mkpath(QFileInfo(candidates.first()).absolutePath());
    }

    // Opening with WriteOnly truncates, so a second call for the same candidate replaces the file.
    // The contents are flushed when the QFile goes out of scope, before a test reads them back. A
    // failed ASSERT leaves only this helper, not the calling test.
    void writeFile(int candidate, const QByteArray &contents)
    {
        QFile file(candidates[candidate]);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    void writeFavorites(int candidate, const QList<Item> &items)
    {
        writeFile(candidate, KeyedArchiveBuilder::favoritesFile(items));
    }
    /// What the reader gives over this home's files; an error fails the test.
    FinderFavoritesReader::Result read() const
    {
        // valueOr turns an error into the same empty Result that a file without entries gives. The
        // expectation on ok() is what keeps a test that compares with Result{} from passing on an
        // error.
        const auto result = FinderFavoritesReader::read(sources());
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        return result.valueOr({});
    }
    QList<FinderFavoritesReader::Source> sources() const
    {
        // The three arguments are the home folder, the configuration folder and the data folder,
        // all kept inside the temporary home so that the user's own files play no part.
        return FinderFavoritesReader::sources(home.path(), home.path(".config"),
                                              home.path(".local/share"));
    }
    // This path and the one for KDE must match what the reader derives from the folders passed in
    // sources(); the test of the sources' order compares them.
    QString gtkFile() const { return home.path(".config/gtk-3.0/bookmarks"); }
    QString kdeFile() const { return home.path(".local/share/user-places.xbel"); }
    void writeGtk(const QByteArray &contents) const
    {
        ASSERT_TRUE(FileManagerBookmarks::save(gtkFile(), contents));
    }
    void writeKde(const QList<KdePlace> &places) const
    {
        ASSERT_TRUE(FileManagerBookmarks::save(kdeFile(), FileManagerBookmarks::kdePlaces(places)));
    }
    QStringList names() const
    {
        QStringList shown;
        // The range binds to a member of the temporary Result, which keeps the whole Result alive
        // until the loop ends.
        for (const Favorite &favorite : read().favorites)
            shown << favorite.name;
        return shown;
    }

    TestDir home;
    // Index 0 is the newest format and index 2 the oldest: sfl4, sfl3, sfl2.
    QStringList candidates;
};

} // namespace

TEST_F(FinderFavoritesReaderTest, CandidatesAreTheThreeFormatsNewestFirst)
{
    const QString folder = home.path() + "/Library/Application Support/com.apple.sharedfilelist/";
    EXPECT_EQ(candidates,
              QStringList({ folder + "com.apple.LSSharedFileList.FavoriteItems.sfl4",
                            folder + "com.apple.LSSharedFileList.FavoriteItems.sfl3",
                            folder + "com.apple.LSSharedFileList.FavoriteItems.sfl2" }));
    // The real candidates are expanded once, in whichever home came first.
    const QStringList &real = FinderFavoritesReader::candidatePaths();
    // Comparing addresses rather than contents shows that both calls return the same list object.
    EXPECT_EQ(&real, &FinderFavoritesReader::candidatePaths());
    ASSERT_EQ(real.size(), 3);
    EXPECT_TRUE(real.first().endsWith("/Library/Application Support/com.apple.sharedfilelist/"
                                      "com.apple.LSSharedFileList.FavoriteItems.sfl4"));
}

TEST_F(FinderFavoritesReaderTest, KeepsExistingFoldersInTheFilesOrder)
{
    home.makeFolder("Projects");
    home.makeFolder("Tool.app");
    home.makeFolder("Deleted");
    home.makeFile("file.txt");
    // The bookmark is taken while the folder still exists, so the entry holds a real bookmark
    // whose target has gone by the time it is read.
    const QByteArray deleted = bookmark(home.path("Deleted"));
    QDir(home.path("Deleted")).removeRecursively();
    // Of six items two survive. Recents only sets the flag, even with bytes that are no bookmark.
    // The deleted folder, the plain file and the item without a bookmark drop out, and the item
    // without a name takes its folder's name, Tool.app.
    writeFavorites(
            1,
            {
                    KeyedArchiveBuilder::favorite(QString("Recents"), QByteArray("not a bookmark")),
                    KeyedArchiveBuilder::favorite(QString("Projects"),
                                                  bookmark(home.path("Projects"))),
                    KeyedArchiveBuilder::favorite(QString("Deleted"), deleted),
                    KeyedArchiveBuilder::favorite(QString("A file"),
                                                  bookmark(home.path("file.txt"))),
                    KeyedArchiveBuilder::favorite(std::nullopt, bookmark(home.path("Tool.app"))),
                    KeyedArchiveBuilder::favorite(QString("No bookmark"), std::nullopt),
            });
    const auto result = read();
    EXPECT_TRUE(result.containsRecents);
    EXPECT_EQ(result.favorites, (QList<Favorite>{ { "Projects", home.url("Projects") },
                                                  { "Tool.app", home.url("Tool.app") } }));
}

TEST_F(FinderFavoritesReaderTest, TheNewestReadableFileWinsEvenWhenEmpty)
{
    home.makeFolder("Old");
    // The newest file is valid but lists nothing, while the next one has a usable entry. An empty
    // result therefore proves that the reader stopped at index 0.
    writeFavorites(0, {});
    writeFavorites(1,
                   { KeyedArchiveBuilder::favorite(QString("Old"), bookmark(home.path("Old"))) });
    EXPECT_EQ(read(), FinderFavoritesReader::Result{});

    // An unreadable newest file hands over to the next.
    ASSERT_TRUE(QFile::setPermissions(candidates[0], QFileDevice::WriteOwner));
    // read() also checks for errors, so passing over the unreadable file must leave none behind.
    // The mode bits stop an ordinary user only; root could still read the file.
    EXPECT_EQ(read().favorites, (QList<Favorite>{ { "Old", home.url("Old") } }));
}

TEST_F(FinderFavoritesReaderTest, OnlyTheExactNameRecentsSetsTheFlag)
{
    writeFavorites(2, { KeyedArchiveBuilder::favorite(QString("recents"), std::nullopt) });
    EXPECT_FALSE(read().containsRecents);
    // The bookmark leads to a plain file, which is no favorite, yet the flag is set: it depends on
    // the name alone.
    writeFavorites(2, { KeyedArchiveBuilder::favorite(QString("Recents"),
                                                      bookmark(home.makeFile("recents.txt"))) });
    EXPECT_EQ(read(), (FinderFavoritesReader::Result{ {}, true }));
}

TEST_F(FinderFavoritesReaderTest, FilesOfAnotherShapeGiveNothing)
{
    struct Case
    {
        const char *what;
        QByteArray contents;
    };
    // In the last case the first item would set the Recents flag by itself. The expected result is
    // wholly empty, so one malformed item discards the entire file rather than just itself.
    const QList<Case> cases{
        { "not a property list", "garbage" },
        { "an empty file", "" },
        { "a root that is an array", KeyedArchiveBuilder::archive(QVariantList{ 1, 2 }) },
        { "no items", KeyedArchiveBuilder::archive(QVariantMap{ { "properties", 1 } }) },
        { "items not an array", KeyedArchiveBuilder::archive(QVariantMap{ { "items", "x" } }) },
        { "an item that is not a dictionary",
          KeyedArchiveBuilder::archive(QVariantMap{
                  { "items", QVariantList{ QVariantMap{ { "Name", "Recents" } }, "x" } } }) },
    };
    for (const Case &c : cases) {
        writeFile(0, c.contents);
        EXPECT_EQ(read(), FinderFavoritesReader::Result{}) << c.what;
    }
    QFile::remove(candidates[0]);
    EXPECT_EQ(read(), FinderFavoritesReader::Result{}) << "no file at all";
}

TEST_F(FinderFavoritesReaderTest, SourcesAreTheOtherFormatThenGtkThenKde)
{
    const auto all = sources();
    ASSERT_EQ(all.size(), 5);
    // Three archives, then one GTK and one KDE source, make up the five.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(all[i], (Source{ candidates[i], Source::Format::KeyedArchive }));
    EXPECT_EQ(all[3], (Source{ gtkFile(), Source::Format::GtkBookmarks }));
    EXPECT_EQ(all[4], (Source{ kdeFile(), Source::Format::KdePlaces }));
}

TEST_F(FinderFavoritesReaderTest, GtkBookmarksGiveTheirLocalFoldersUnderTheirLabels)
{
    home.makeFolder("Projects");
    home.makeFolder("My Music");
    home.makeFolder("Ünïcode 100%");
    home.makeFile("notes.txt");
    // Four of these lines give favorites. A label runs from the first space to the end of the
    // line, so "Tunes and more" stays whole. Lines with other schemes, a remote host in a file
    // URL, a missing target, a plain file or no URI are left out. The chopped line ends in CRLF to
    // show that the carriage return does not get into the name or path. The last line is cleaned
    // to the Projects folder and kept, though that folder is already listed.
    writeGtk(gtkLine(home.path("Projects"))
             + gtkLine(home.path("My Music"), QString("Tunes and more"))
             + "sftp://server.example/srv/share Server share\n" + "smb://nas/public\n"
             + "trash:/// Trash\n" + "recent:/// Recent\n"
             + gtkLine(home.path("Missing"), QString("Gone"))
             + gtkLine(home.path("notes.txt"), QString("Notes")) + "\n   \n" + "not a uri at all\n"
             + "file://server.example" + QUrl::fromLocalFile(home.path("Projects")).path().toUtf8()
             + " Elsewhere\n" + gtkLine(home.path("Ünïcode 100%")).chopped(1) + "\r\n"
             + gtkLine(home.path("Projects") + "/../Projects/", QString("Again")));
    const auto result = read();
    EXPECT_TRUE(result.containsRecents) << "recent:/// is GTK's Recents entry";
    EXPECT_EQ(result.favorites, (QList<Favorite>{ { "Projects", home.url("Projects") },
                                                  { "Tunes and more", home.url("My Music") },
                                                  { "Ünïcode 100%", home.url("Ünïcode 100%") },
                                                  { "Again", home.url("Projects") } }));
}

TEST_F(FinderFavoritesReaderTest, KdePlacesLeaveOutHiddenAndNonLocalPlaces)
{
    for (const char *folder : { "Desktop", "Downloads", "Projects", "Shared", "Untitled" })
        home.makeFolder(folder);
    // The third field hides a place: Desktop and Shared exist but are left out. The fourth makes
    // no difference, as Home has it set and Work & Play does not, and both are kept. An empty
    // title falls back to the folder's name, Untitled.
    writeKde({
            { href(home.path()), "Home", false, true },
            { href(home.path("Desktop")), "Desktop", true, true },
            { href(home.path("Downloads")), "Downloads", false, true },
            { "trash:/", "Trash", false, true },
            { "remote:/", "Network", false, true },
            { "recentlyused:/files", "Recent Files", false, true },
            { href(home.path("Projects")), "Work & Play", false, false },
            { href(home.path("Shared")), "Shared", true, false },
            { href(home.path("Untitled")), "", false, false },
            { "sftp://server.example/srv", "Server", false, false },
            { href(home.path("Missing")), "Missing", false, false },
    });
    const auto result = read();
    EXPECT_TRUE(result.containsRecents);
    EXPECT_EQ(result.favorites, (QList<Favorite>{ { "Home", home.url() },
                                                  { "Downloads", home.url("Downloads") },
                                                  { "Work & Play", home.url("Projects") },
                                                  { "Untitled", home.url("Untitled") } }));

    // A hidden Recents place is no entry of the sidebar.
    writeKde({ { "recentlyused:/files", "Recent Files", true, true } });
    EXPECT_EQ(read(), FinderFavoritesReader::Result{});
}

TEST_F(FinderFavoritesReaderTest, TheFirstFormatWithAFilePresentDecides)
{
    home.makeFolder("Archived");
    home.makeFolder("Gtk");
    home.makeFolder("Kde");
    const QByteArray gtk = gtkLine(home.path("Gtk"));
    const QList<KdePlace> kde{ { href(home.path("Kde")), "Kde" } };
    const QList<Item> archived{ KeyedArchiveBuilder::favorite(QString("Archived"),
                                                              bookmark(home.path("Archived"))) };

    // Files are added from the lowest precedence upwards and the earlier ones stay, so each change
    // of result comes from order and not from a file being absent.
    writeKde(kde);
    EXPECT_EQ(names(), QStringList{ "Kde" }) << "KDE's places without GTK's bookmarks";
    writeGtk(gtk);
    EXPECT_EQ(names(), QStringList{ "Gtk" }) << "GTK's bookmarks before KDE's places";
    writeFavorites(2, archived);
    EXPECT_EQ(names(), QStringList{ "Archived" }) << "a file of the other format first";
    QFile::remove(candidates[2]);

    writeGtk("");
    EXPECT_EQ(read(), FinderFavoritesReader::Result{}) << "an empty bookmarks file still decides";
    // The name has to be free first, since QFile::link does not replace an existing file.
    QFile::remove(gtkFile());
    ASSERT_TRUE(QFile::link(home.path("nowhere"), gtkFile()));
    EXPECT_EQ(names(), QStringList{ "Kde" }) << "a dangling link is no file";
    QFile::remove(gtkFile());

    ASSERT_TRUE(FileManagerBookmarks::save(kdeFile(), "<xbel><bookmark href="));
    EXPECT_EQ(read(), FinderFavoritesReader::Result{}) << "a damaged places file gives nothing";
    ASSERT_TRUE(FileManagerBookmarks::save(kdeFile(), "<html><body/></html>"));
    EXPECT_EQ(read(), FinderFavoritesReader::Result{}) << "a document of another kind neither";
}

TEST_F(FinderFavoritesReaderTest, AFileThatIsThereButCannotBeReadIsAnError)
{
    home.makeFolder("Kde");
    // A valid KDE file stays in place through the loop, so a reader that fell through to the next
    // source would succeed and fail the test.
    writeKde({ { href(home.path("Kde")), "Kde" } });
    struct Case
    {
        const char *what;
        std::function<void(const QString &path)> make;
    };
    const QList<Case> cases{
        { "no permission to read",
          [](const QString &path) {
              ASSERT_TRUE(FileManagerBookmarks::save(path, "file:///tmp\n"));
              ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
          } },
        { "a named pipe, which is never waited on",
          [](const QString &path) {
              // Opening a pipe for reading normally blocks until a writer appears, and none ever
              // does here; a reader that simply opened it would hang the test.
              ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
          } },
        { "a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); } },
    };
    for (const Case &c : cases) {
        // mkfifo does not create parent folders, so the one for the GTK file has to exist
        // beforehand.
        QDir().mkpath(QFileInfo(gtkFile()).absolutePath());
        c.make(gtkFile());
        const auto result = FinderFavoritesReader::read(sources());
        ASSERT_FALSE(result.ok()) << c.what << ": KDE's places are not read instead";
        EXPECT_TRUE(result.error().startsWith(gtkFile())) << result.error().toStdString();
        // One cleanup serves all the cases: remove() deletes the file or the pipe, and rmdir() the
        // folder. Whichever call does not apply fails harmlessly, leaving the path free for the
        // next case.
        QFile::setPermissions(gtkFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(gtkFile());
        QDir().rmdir(gtkFile());
    }

    // The same for KDE's places when they decide, and for a keyed archive
    // that no readable file of its format stands in for.
    ASSERT_TRUE(QFile::setPermissions(kdeFile(), QFileDevice::WriteOwner));
    EXPECT_FALSE(FinderFavoritesReader::read(sources()).ok());
    // Only index 1 exists among the archives, so there is no other to hand over to. The KDE file
    // is still unreadable too, and the error's path shows that the archive was the one reported.
    writeFavorites(1, {});
    ASSERT_TRUE(QFile::setPermissions(candidates[1], QFileDevice::WriteOwner));
    const auto archive = FinderFavoritesReader::read(sources());
    ASSERT_FALSE(archive.ok());
    EXPECT_TRUE(archive.error().startsWith(candidates[1]));
}
