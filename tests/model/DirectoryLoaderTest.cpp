/*
 * Checks how DirectoryLoader lists a folder and how it orders what it found. Listing tests build a
 * temporary folder, call load() with a filter, a key and a direction, and compare bare names or
 * entry fields. Ordering tests pass sorted() a fixed in-memory listing and compare the result with
 * a table of expected orders. A fixture member sets the ListingRoad parameter before the test body
 * starts, so one expectation is checked on several roads.
 */
#include "DirectoryLoader.h"
#include "ListingRoad.h"
#include "TestDir.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Drops one trailing slash first, because a folder's URL ends in one and its last segment would
// otherwise be empty: "/x/Docs/" becomes "/x/Docs" and gives "Docs", while "/x/a.txt" gives
// "a.txt". A path without a slash comes back whole, since lastIndexOf() then returns -1.
std::string nameOf(const QUrl &url)
{
    auto path = url.path();
    if (path.endsWith('/'))
        path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1).toStdString();
}

// Keeps the order of the entries, so comparing the result checks their order as well as their
// presence.
Names names(const QList<FileEntry> &entries)
{
    Names result;
    for (const auto &entry : entries)
        result.push_back(nameOf(entry.url));
    return result;
}

// Sorts by plain byte order, which takes the loader's own ordering out of the comparison. Use it
// where a test asks only which entries came back.
Names sortedNames(const QList<FileEntry> &entries)
{
    auto result = names(entries);
    std::sort(result.begin(), result.end());
    return result;
}

// Fixed in UTC, so the expected values do not depend on the machine's time zone.
const QDateTime day1 = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
const QDateTime day2 = day1.addDays(1);
const QDateTime day3 = day1.addDays(2);

// Every listing test runs on both roads, which must give the same lists.
class DirectoryLoaderTest : public testing::TestWithParam<ListingRoad>
{
    // Built before the test body and destroyed after it, so every load() or sorted() call in the
    // body runs while it is in place.
    ScopedListingRoad m_road{ GetParam() };
};

// Shared by both suites instantiated below, so a road added here reaches the listing tests and the
// sorting table alike.
const auto roads = testing::Values(ListingRoad::singleThreaded(), ListingRoad::spread(1),
                                   ListingRoad::spread(3));

// googletest uses the result as part of the test's name, so the roads' names must differ from one
// another and hold only characters allowed there.
std::string roadName(const testing::TestParamInfo<ListingRoad> &info)
{
    return info.param.name();
}

// Restores the default locale when a test changed it.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale takes the default of that moment. Members are initialised
    // before the constructor body runs, so this holds the old default and not the one set in the
    // body.
    QLocale m_saved;
};

} // namespace

TEST_P(DirectoryLoaderTest, FilterIsTrimmedOfSpacesAndTabsAndMatchesAnyCase)
{
    TestDir dir;
    for (const auto *name : { "My Documents.pdf", "DOC.txt", "notes.txt", "a.b c" })
        dir.makeFile(name);
    dir.makeFolder("Docs");
    // In the byte order of sortedNames(): "DOC.txt" comes before "Docs" because 'O' sorts before
    // 'o', and names starting in lower case come last.
    const Names everything{ "DOC.txt", "Docs", "My Documents.pdf", "a.b c", "notes.txt" };

    // The filter may match anywhere in a name, and folders are filtered like files: " doc " is
    // trimmed to "doc" and finds "Docs" as well as "My Documents.pdf". "s.t" finds only
    // "notes.txt", as its dot is an ordinary character.
    const std::vector<std::pair<QString, Names>> cases{
        { "", everything },
        { "    ", everything },
        { " \t ", everything },
        { " doc ", { "DOC.txt", "Docs", "My Documents.pdf" } },
        { "\tDOC\t", { "DOC.txt", "Docs", "My Documents.pdf" } },
        { "documents", { "My Documents.pdf" } },
        { "s.t", { "notes.txt" } },
        { "b c", { "a.b c" } },
        // Line breaks are not trimmed, and nothing is a wildcard.
        { "doc\n", {} },
        { "*.txt", {} },
        { "doc?", {} },
    };
    for (const auto &[filter, expected] : cases) {
        EXPECT_EQ(sortedNames(DirectoryLoader::load(dir.url(), filter, SortKey::name, true)),
                  expected)
                << "filter \"" << filter.toStdString() << "\"";
    }
}

// Needs no folder and no road, hence a plain TEST. Blanks go from both ends in any mix and the
// text is put in lower case, while the two spaces inside stay. A filter of blanks alone ends up
// empty, which is why such filters let everything through in the test above.
TEST(DirectoryLoader, PreparedFilterKeepsInnerSpacesAndLineBreaks)
{
    EXPECT_EQ(DirectoryLoader::preparedFilter(" \tMy  Doc\t "), "my  doc");
    EXPECT_EQ(DirectoryLoader::preparedFilter("\nDoc\n"), "\ndoc\n");
    EXPECT_EQ(DirectoryLoader::preparedFilter(" \t \t"), "");
}

// Covers two ways to hide an item: a leading dot, and a line with its name in the folder's
// ".hidden" file. The filter "." still finds "visible doc.txt" through the dot before its
// extension.
TEST_P(DirectoryLoaderTest, HiddenItemsNeverAppearWhateverTheFilter)
{
    TestDir dir;
    dir.makeFile("visible doc.txt");
    dir.makeFile(".dot doc.txt");
    dir.makeFolder(".dot folder doc");
    dir.makeFile("listed doc.txt");
    dir.makeFile(".hidden", "listed doc.txt\n");
    for (const auto *filter : { "", "doc", ".", "hidden" }) {
        // "hidden" occurs only in the name ".hidden", which is itself a dot file, so nothing is
        // left for that filter.
        const auto expected = QString(filter) == "hidden" ? Names{} : Names{ "visible doc.txt" };
        EXPECT_EQ(names(DirectoryLoader::load(dir.url(), filter, SortKey::name, true)), expected)
                << filter;
    }
}

TEST_P(DirectoryLoaderTest, FoldersThatCannotBeListedAreEmpty)
{
    TestDir dir;
    dir.makeFile("file.txt");
    dir.makeFile("locked/inside.txt");
    // 0300 keeps write and search permission but takes read permission away, so the folder can be
    // entered while its names cannot be listed.
    ASSERT_TRUE(dir.setPermissions("locked", 0300));
    for (const auto &url : { dir.url("missing/"), dir.url("locked/"), dir.url("file.txt") })
        EXPECT_TRUE(DirectoryLoader::load(url, "", SortKey::name, true).isEmpty())
                << url.toString().toStdString();
}

TEST_P(DirectoryLoaderTest, EntriesCarryTheItemsValues)
{
    TestDir dir;
    dir.makeFile("report.pdf", "123", day1);
    dir.makeFile("Foo.app/Contents/Info.plist");
    dir.makeFolder("Music");
    dir.setModified("Music", day2);

    const auto entries = DirectoryLoader::load(dir.url(), "", SortKey::name, true);
    // Stops the test on a wrong count or order, because the entries are picked by index from here
    // on.
    ASSERT_EQ(names(entries), (Names{ "Foo.app", "Music", "report.pdf" }));

    // A folder with an extension and contents is still an ordinary folder entry: its URL ends in a
    // slash and its size is 0 whatever lies inside.
    const auto &package = entries[0];
    EXPECT_EQ(package.url, dir.url("Foo.app"));
    EXPECT_TRUE(package.url.path().endsWith('/'));
    EXPECT_TRUE(package.isDirectory);
    EXPECT_EQ(package.size, 0);

    const auto &folder = entries[1];
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_EQ(folder.modified, day2);
    EXPECT_TRUE(folder.added);
    EXPECT_EQ(folder.size, 0);
    EXPECT_TRUE(folder.kind);

    const auto &file = entries[2];
    // fromLocalFile() adds no slash, so this also pins that a file's URL, unlike a folder's, has
    // none at its end.
    EXPECT_EQ(file.url, QUrl::fromLocalFile(dir.path("report.pdf")));
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.modified, day1);
    EXPECT_TRUE(file.added);
    EXPECT_EQ(file.size, 3);
    // Must hold before the next line dereferences it.
    ASSERT_TRUE(file.kind);
    EXPECT_NE(*file.kind, *folder.kind);
}

TEST_P(DirectoryLoaderTest, ItemsWhoseValuesCannotBeReadAreFilesWithoutValues)
{
    TestDir dir;
    dir.makeFile("names-only/b.txt", "abc");
    dir.makeFolder("names-only/A folder");
    dir.makeFile("names-only/c.txt");
    // 0600 lets the names be read but, without search permission, nothing behind them. The loader
    // then knows that "A folder" exists but not that it is a folder, so it must come back as a
    // file.
    ASSERT_TRUE(dir.setPermissions("names-only", 0600));

    for (const auto ascending : { true, false }) {
        const auto entries
                = DirectoryLoader::load(dir.url("names-only/"), "", SortKey::size, ascending);
        // All sizes count as 0, so the name order decides, folders not first.
        EXPECT_EQ(names(entries), ascending ? Names({ "A folder", "b.txt", "c.txt" })
                                            : Names({ "c.txt", "b.txt", "A folder" }));
        for (const auto &entry : entries) {
            EXPECT_FALSE(entry.isDirectory);
            EXPECT_FALSE(entry.modified);
            EXPECT_FALSE(entry.added);
            EXPECT_EQ(entry.size, 0);
            EXPECT_FALSE(entry.kind);
        }
    }
}

// By name, folders stay in front in both directions and only the order within each group turns
// round. By size there is no such grouping: the three folders and the two empty files all count as
// 0 and are ordered by name, then come "Small.txt" with 1 byte and "big.bin" with 100. Descending
// by size is the exact reverse here, as no two names are equal.
TEST_P(DirectoryLoaderTest, LoadedFolderSortsFoldersFirstAndEmptyFilesWithThem)
{
    TestDir dir;
    dir.makeFolder("alpha");
    dir.makeFolder("Zeta");
    dir.makeFile("Foo.app/Contents/Info.plist");
    dir.makeFile("empty.txt");
    dir.makeFile("big.bin", QByteArray(100, 'x'));
    dir.makeFile("Small.txt", "1");
    dir.makeFile("zero.dat");

    const std::vector<std::tuple<SortKey, bool, Names>> cases{
        { SortKey::name,
          true,
          { "alpha", "Foo.app", "Zeta", "big.bin", "empty.txt", "Small.txt", "zero.dat" } },
        { SortKey::name,
          false,
          { "Zeta", "Foo.app", "alpha", "zero.dat", "Small.txt", "empty.txt", "big.bin" } },
        { SortKey::size,
          true,
          { "alpha", "empty.txt", "Foo.app", "zero.dat", "Zeta", "Small.txt", "big.bin" } },
        { SortKey::size,
          false,
          { "big.bin", "Small.txt", "Zeta", "zero.dat", "Foo.app", "empty.txt", "alpha" } },
    };
    for (const auto &[key, ascending, expected] : cases) {
        EXPECT_EQ(names(DirectoryLoader::load(dir.url(), "", key, ascending)), expected)
                << key.rawValue().toStdString() << (ascending ? " ascending" : " descending");
    }
}

namespace {

// Builds an entry without touching the disk; "/listing/" need not exist. A folder's URL gets its
// trailing slash here, as load() gives it. An empty optional stands for a value that could not be
// read.
FileEntry entry(const QString &name, bool folder, std::optional<QDateTime> modified,
                std::optional<QDateTime> added, std::optional<qint64> size,
                std::optional<QString> kind)
{
    FileEntry result;
    result.url = QUrl::fromLocalFile("/listing/" + name + (folder ? "/" : ""));
    result.isDirectory = folder;
    result.modified = modified;
    result.added = added;
    result.size = size;
    result.kind = kind;
    return result;
}

// In the order the file system returned them. "banana.txt" and "Banana.TXT"
// differ only in case, and so do their kinds.
const QList<FileEntry> listing{
    entry("Zeta", true, day3, day1, 0, "folder"),
    entry("banana.txt", false, day2, day2, 20, "Text"),
    entry("alpha", true, std::nullopt, day3, 0, "folder"),
    entry("Apple.pdf", false, day1, std::nullopt, 0, "PDF"),
    entry("Foo.app", true, day2, day2, std::nullopt, "folder"),
    entry("cherry.txt", false, std::nullopt, day1, 5, std::nullopt),
    entry("Banana.TXT", false, day2, day2, 20, "text"),
};

// One row of the sorting table. The expected names cover the whole listing, so a lost or repeated
// entry fails as well as a misplaced one.
struct SortCase
{
    SortKey key;
    bool ascending;
    Names expected;
};

class DirectoryLoaderSort : public testing::TestWithParam<std::tuple<SortCase, ListingRoad>>
{
    ScopedListingRoad m_road{ std::get<1>(GetParam()) };
};

} // namespace

// "banana.txt" and "Banana.TXT" tie under each key, so "banana.txt", listed first, must stay first
// in both directions. Sorting ascending and reversing the result would therefore fail.
TEST_P(DirectoryLoaderSort, OrdersByTheKeyThenTheNameAndKeepsEqualEntriesInListingOrder)
{
    const auto &[key, ascending, expected] = std::get<0>(GetParam());
    // The ASCII names order alike in the C locale and in real collations.
    for (const auto *locale : { "C", "en_US", "de_DE", "sv_SE" }) {
        DefaultLocale scope{ QLocale(locale) };
        EXPECT_EQ(names(DirectoryLoader::sorted(listing, key, ascending)), expected) << locale;
    }
}

// Missing values sort lowest. By date modified ascending, "alpha" and "cherry.txt" have none and
// lead in name order, then "Apple.pdf" (day 1), the two bananas and "Foo.app" (day 2), and "Zeta"
// (day 3). A missing size counts as 0, so "Foo.app" sits by name between "Apple.pdf" and "Zeta".
// Folders are grouped first only under the name key.
INSTANTIATE_TEST_SUITE_P(
        Table, DirectoryLoaderSort,
        testing::Combine(
                testing::Values(SortCase{ SortKey::name,
                                          true,
                                          { "alpha", "Foo.app", "Zeta", "Apple.pdf", "banana.txt",
                                            "Banana.TXT", "cherry.txt" } },
                                SortCase{ SortKey::name,
                                          false,
                                          { "Zeta", "Foo.app", "alpha", "cherry.txt", "banana.txt",
                                            "Banana.TXT", "Apple.pdf" } },
                                SortCase{ SortKey::dateModified,
                                          true,
                                          { "alpha", "cherry.txt", "Apple.pdf", "banana.txt",
                                            "Banana.TXT", "Foo.app", "Zeta" } },
                                SortCase{ SortKey::dateModified,
                                          false,
                                          { "Zeta", "Foo.app", "banana.txt", "Banana.TXT",
                                            "Apple.pdf", "cherry.txt", "alpha" } },
                                SortCase{ SortKey::dateAdded,
                                          true,
                                          { "Apple.pdf", "cherry.txt", "Zeta", "banana.txt",
                                            "Banana.TXT", "Foo.app", "alpha" } },
                                SortCase{ SortKey::dateAdded,
                                          false,
                                          { "alpha", "Foo.app", "banana.txt", "Banana.TXT", "Zeta",
                                            "cherry.txt", "Apple.pdf" } },
                                SortCase{ SortKey::size,
                                          true,
                                          { "alpha", "Apple.pdf", "Foo.app", "Zeta", "cherry.txt",
                                            "banana.txt", "Banana.TXT" } },
                                SortCase{ SortKey::size,
                                          false,
                                          { "banana.txt", "Banana.TXT", "cherry.txt", "Zeta",
                                            "Foo.app", "Apple.pdf", "alpha" } },
                                SortCase{ SortKey::kind,
                                          true,
                                          { "cherry.txt", "alpha", "Foo.app", "Zeta", "Apple.pdf",
                                            "banana.txt", "Banana.TXT" } },
                                SortCase{ SortKey::kind,
                                          false,
                                          { "banana.txt", "Banana.TXT", "Apple.pdf", "Zeta",
                                            "Foo.app", "alpha", "cherry.txt" } }),
                roads),
        [](const testing::TestParamInfo<std::tuple<SortCase, ListingRoad>> &info) {
            // Key, direction and road together make each name unique, which googletest requires
            // within a suite.
            const auto &sortCase = std::get<0>(info.param);
            return sortCase.key.rawValue().toStdString()
                   + (sortCase.ascending ? "Ascending" : "Descending")
                   + std::get<1>(info.param).name();
        });

// Puts both lists in path order before comparing, so the key's own order does not matter and only
// the contents count: no entry may be lost, doubled or given another entry's fields. The paths are
// all different, so std::sort has no ties to settle.
TEST_P(DirectoryLoaderTest, SortedKeepsEveryEntryWhole)
{
    auto expected = listing;
    std::sort(expected.begin(), expected.end(),
              [](const auto &a, const auto &b) { return a.url.path() < b.url.path(); });
    for (const auto key : SortKey::allCases()) {
        auto result = DirectoryLoader::sorted(listing, key, true);
        std::sort(result.begin(), result.end(),
                  [](const auto &a, const auto &b) { return a.url.path() < b.url.path(); });
        EXPECT_EQ(result, expected) << key.rawValue().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, DirectoryLoaderTest, roads, roadName);
