#include "FinderFavoritesReader.h"
#include "formats/Bookmarks.h"

#include "KeyedArchiveBuilder.h"
#include "TestDir.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using FinderFavoritesReader::Favorite;
using Item = KeyedArchiveBuilder::FavoriteItem;

namespace {

QByteArray bookmark(const QString &path)
{
    auto created = platform::Bookmarks::create(QUrl::fromLocalFile(path));
    EXPECT_TRUE(created) << path.toStdString();
    return created.valueOr(QByteArray());
}

class FinderFavoritesReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        candidates = FinderFavoritesReader::candidatePaths(home.path());
        QDir().mkpath(QFileInfo(candidates.first()).absolutePath());
    }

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
    FinderFavoritesReader::Result read() const { return FinderFavoritesReader::read(candidates); }

    TestDir home;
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
    const QByteArray deleted = bookmark(home.path("Deleted"));
    QDir(home.path("Deleted")).removeRecursively();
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
    writeFavorites(0, {});
    writeFavorites(1,
                   { KeyedArchiveBuilder::favorite(QString("Old"), bookmark(home.path("Old"))) });
    EXPECT_EQ(read(), FinderFavoritesReader::Result{});

    // An unreadable newest file hands over to the next.
    ASSERT_TRUE(QFile::setPermissions(candidates[0], QFileDevice::WriteOwner));
    EXPECT_EQ(read().favorites, (QList<Favorite>{ { "Old", home.url("Old") } }));
}

TEST_F(FinderFavoritesReaderTest, OnlyTheExactNameRecentsSetsTheFlag)
{
    writeFavorites(2, { KeyedArchiveBuilder::favorite(QString("recents"), std::nullopt) });
    EXPECT_FALSE(read().containsRecents);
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
