/*
 * Fills temporary folders with files, folders, links and odd names, lists them with
 * FileSystem::contentsOfDirectory() and compares names, URLs and values with what was put there.
 * The FileSystemListing tests run once for each ListingRoad named at the end, chosen by the
 * fixture before the test body starts; one of them also compares its listing with a
 * single-threaded one. FileSystem::resourceValues() is checked for single items, and once beside
 * the listing of the same files.
 */
#include "files/FileSystem.h"
#include "ListingRoad.h"
#include "TestDir.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using platform::FileSystem;
using platform::ResourceValues;
using Option = FileSystem::ListingOption;

namespace {

QList<FileSystem::Item> list(const QUrl &folder,
                             FileSystem::ListingOptions options = Option::skipsHiddenFiles)
{
    // A failed listing is recorded and then treated as an empty one, so the caller's own checks
    // still run; error() is read for the message when the check fails.
    auto items = FileSystem::contentsOfDirectory(folder, options);
    EXPECT_TRUE(items) << folder.toString().toStdString() << ": " << items.error().toStdString();
    return items.valueOr(QList<FileSystem::Item>());
}

// The order of a listing is that of the folder on disk, so names are sorted before they are
// compared with fixed lists.
QStringList sortedNames(const QList<FileSystem::Item> &items)
{
    QStringList names;
    for (const auto &item : items)
        names << item.name;
    names.sort();
    return names;
}

// The pointer leads into the given list and is valid as long as that list lives unchanged; null
// means that no item has the name.
const FileSystem::Item *find(const QList<FileSystem::Item> &items, const QString &name)
{
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const auto &item) { return item.name == name; });
    return it == items.end() ? nullptr : &*it;
}

QString comment(const QString &mimeType)
{
    // Expected descriptions come from Qt's own MIME database and not from fixed text, as they
    // depend on the language and the installed database.
    return QMimeDatabase().mimeTypeForName(mimeType).comment();
}

// A fixed date long before the test run, so a modification date mixed up with the date of being
// added would show.
const QDateTime modified = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Every listing test runs on both roads, which must give the same listings.
class FileSystemListing : public testing::TestWithParam<ListingRoad>
{
    ScopedListingRoad m_road{ GetParam() };
};

} // namespace

TEST_P(FileSystemListing, ListsFilesAndFoldersWithTheirValues)
{
    TestDir dir;
    dir.makeFile("report.pdf", "12345", modified);
    dir.makeFolder("Photos");
    dir.setModified("Photos", modified.addDays(1));
    // A minute of slack allows for coarse file system clocks. The bound is still far later than
    // the modification date, so that date cannot pass for the added one.
    const auto before = QDateTime::currentDateTimeUtc().addSecs(-60);

    const auto items = list(dir.url());
    // Fatal on a difference, as the pointers from find() are used below without a null check.
    ASSERT_EQ(sortedNames(items), QStringList({ "Photos", "report.pdf" }));

    const auto *file = find(items, "report.pdf");
    EXPECT_EQ(file->url, QUrl::fromLocalFile(dir.path("report.pdf")));
    ASSERT_TRUE(file->values);
    EXPECT_FALSE(file->values->isDirectory);
    EXPECT_FALSE(file->values->isHidden);
    EXPECT_EQ(file->values->localizedName, "report.pdf");
    EXPECT_EQ(file->values->contentModificationDate, modified);
    ASSERT_TRUE(file->values->addedToDirectoryDate);
    EXPECT_GT(*file->values->addedToDirectoryDate, before);
    EXPECT_EQ(file->values->addedToDirectoryDate->timeSpec(), Qt::UTC);
    EXPECT_EQ(file->values->totalFileSize, 5);
    EXPECT_EQ(file->values->fileSize, 5);
    EXPECT_EQ(file->values->localizedTypeDescription, comment("application/pdf"));

    const auto *folder = find(items, "Photos");
    EXPECT_EQ(folder->url, QUrl::fromLocalFile(dir.path("Photos") + "/"));
    ASSERT_TRUE(folder->values);
    EXPECT_TRUE(folder->values->isDirectory);
    EXPECT_EQ(folder->values->contentModificationDate, modified.addDays(1));
    EXPECT_FALSE(folder->values->totalFileSize);
    EXPECT_FALSE(folder->values->fileSize);
    EXPECT_EQ(folder->values->localizedTypeDescription, comment("inode/directory"));
}

TEST_P(FileSystemListing, ItemURLsEqualURLsBuiltFromTheirPaths)
{
    TestDir dir;
    dir.makeFolder("100% #1?");
    // Names that go wrong when a path is pasted into a URL unescaped: # and ? would start a
    // fragment or a query, and %41%42 would be decoded to AB. The parent folder has such
    // characters too.
    const QStringList names{ "plain.txt",  "with space.txt", "per%cent",   "%41%42",
                             "hash#tag",   "question?",      "Grüße.md",   "[brackets]",
                             "semi;colon", "back\\slash",    "日本語.txt", "emoji 😀" };
    for (const auto &name : names)
        dir.makeFile("100% #1?/" + name);

    const auto folder = QUrl::fromLocalFile(dir.path("100% #1?") + "/");
    const auto items = list(folder);
    ASSERT_EQ(items.size(), names.size());
    for (const auto &item : items) {
        const auto path = dir.path("100% #1?/" + item.name);
        EXPECT_EQ(item.url, QUrl::fromLocalFile(path)) << item.name.toStdString();
        EXPECT_EQ(item.url.toLocalFile(), path);
    }

    // Left to the caller, the URLs come out the same, the folder's URL
    // with or without its trailing slash.
    const auto withoutURLs = list(folder, Option::skipsHiddenFiles | Option::skipsItemURLs);
    ASSERT_EQ(withoutURLs.size(), items.size());
    for (const auto &base : { folder, QUrl::fromLocalFile(dir.path("100% #1?")) }) {
        const FileSystem::ItemURLs urls(base);
        // A copy has to work like the object it came from; it is asked for folder URLs, which add
        // a slash.
        const FileSystem::ItemURLs copy(urls);
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(withoutURLs[i].url.isEmpty());
            // Items are paired by index, which relies on two listings of the unchanged folder
            // coming in the same order.
            EXPECT_EQ(urls.url(withoutURLs[i].name, false), items[i].url);
            EXPECT_EQ(copy.url(withoutURLs[i].name, true),
                      QUrl::fromLocalFile(dir.path("100% #1?/" + items[i].name) + "/"));
        }
    }
}

TEST_P(FileSystemListing, HiddenItemsAreDotNamesAndNamesListedInTheHiddenFile)
{
    TestDir dir;
    dir.makeFile(".profile");
    dir.makeFolder(".cache");
    dir.makeFile("secret.txt");
    dir.makeFolder("snap");
    dir.makeFile("shown.txt");
    // Begins with a listed name but is not one, so it stays visible.
    dir.makeFile("secret.txt.bak");
    // Names match whole lines only; empty lines and a missing name are fine.
    dir.makeFile(".hidden", "secret.txt\n\nsnap\nmissing\nshown\n");

    EXPECT_EQ(sortedNames(list(dir.url())), QStringList({ "secret.txt.bak", "shown.txt" }));

    const auto all = list(dir.url(), Option::none);
    EXPECT_EQ(sortedNames(all), QStringList({ ".cache", ".hidden", ".profile", "secret.txt",
                                              "secret.txt.bak", "shown.txt", "snap" }));
    for (const auto &item : all) {
        ASSERT_TRUE(item.values);
        const bool hidden
                = item.name.startsWith('.') || item.name == "secret.txt" || item.name == "snap";
        EXPECT_EQ(item.values->isHidden, hidden) << item.name.toStdString();
    }
}

TEST_P(FileSystemListing, HiddenFileThatIsNotAListHidesNothing)
{
    TestDir dir;
    dir.makeFile("a.txt");
    dir.makeFolder(".hidden");
    EXPECT_EQ(sortedNames(list(dir.url())), QStringList({ "a.txt" }));

    TestDir fifoDir;
    fifoDir.makeFile("b.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoDir.path(".hidden")).constData(), 0600), 0);
    // Would block forever if the FIFO were opened for a blocking read.
    EXPECT_EQ(sortedNames(list(fifoDir.url())), QStringList({ "b.txt" }));
}

TEST_P(FileSystemListing, FoldersThatCannotBeReadGiveNoListing)
{
    TestDir dir;
    dir.makeFile("file.txt");
    dir.makeFolder("locked");
    dir.makeFile("locked/inside.txt");
    ASSERT_TRUE(dir.setPermissions("locked", 0300));

    // Five ways to have no listing: nothing there, a file with a slash added, no read permission,
    // a URL that is not local, and an empty URL.
    const std::vector<QUrl> folders{
        dir.url("missing/"),
        QUrl::fromLocalFile(dir.path("file.txt") + "/"),
        dir.url("locked/"),
        QUrl("https://example.com/folder/"),
        QUrl(),
    };
    for (const auto &folder : folders) {
        const auto items = FileSystem::contentsOfDirectory(folder, Option::none);
        EXPECT_FALSE(items) << folder.toString().toStdString();
        EXPECT_FALSE(items.error().isEmpty()) << folder.toString().toStdString();
    }
}

TEST_P(FileSystemListing, ItemsOfAFolderWithoutSearchPermissionAreListedWithoutValues)
{
    TestDir dir;
    dir.makeFile("names-only/a.txt", "abc");
    dir.makeFolder("names-only/sub");
    // Mode 0600 lets the names be read, but without search permission the status of the entries
    // cannot be. The listing succeeds with missing values and is not an error.
    ASSERT_TRUE(dir.setPermissions("names-only", 0600));

    const auto items = list(dir.url("names-only/"));
    ASSERT_EQ(sortedNames(items), QStringList({ "a.txt", "sub" }));
    for (const auto &item : items) {
        EXPECT_FALSE(item.values) << item.name.toStdString();
        // Without values nothing says it is a folder, so no trailing slash.
        EXPECT_EQ(item.url, QUrl::fromLocalFile(dir.path("names-only/" + item.name)));
    }
}

TEST_P(FileSystemListing, SymbolicLinksAreFollowedAndDanglingOnesShowThemselves)
{
    TestDir dir;
    dir.makeFolder("real folder");
    dir.makeFile("real.pdf", "1234567");
    const auto link = [&](const QString &target, const QString &name) {
        ASSERT_TRUE(QFile::link(target, dir.path(name)));
    };
    link(dir.path("real folder"), "folder link");
    // Relative, so it has to be resolved from the folder that holds the link and not from the
    // working directory.
    link("real.pdf", "file link");
    link(dir.path("gone.pdf"), "dangling.pdf");
    // Points to itself, so following it fails with too many levels of links; it must then show
    // like a link whose target is gone.
    link("loop", "loop");

    const auto items = list(dir.url());
    const auto *folderLink = find(items, "folder link");
    ASSERT_TRUE(folderLink && folderLink->values);
    EXPECT_TRUE(folderLink->values->isDirectory);
    EXPECT_EQ(folderLink->url, QUrl::fromLocalFile(dir.path("folder link") + "/"));

    const auto *fileLink = find(items, "file link");
    ASSERT_TRUE(fileLink && fileLink->values);
    EXPECT_FALSE(fileLink->values->isDirectory);
    // Seven bytes are the size of real.pdf, not of the link text, which has eight.
    EXPECT_EQ(fileLink->values->fileSize, 7);

    for (const auto *name : { "dangling.pdf", "loop" }) {
        const auto *dangling = find(items, name);
        ASSERT_TRUE(dangling && dangling->values) << name;
        EXPECT_FALSE(dangling->values->isDirectory);
        EXPECT_FALSE(dangling->values->fileSize);
        EXPECT_EQ(dangling->values->localizedTypeDescription, comment("inode/symlink"));
    }
}

TEST_P(FileSystemListing, PackageFoldersAreFolders)
{
    TestDir dir;
    dir.makeFile("Foo.app/Contents/Info.plist");
    const auto items = list(dir.url());
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(items[0].values);
    EXPECT_TRUE(items[0].values->isDirectory);
    EXPECT_EQ(items[0].url, dir.url("Foo.app"));
    EXPECT_EQ(items[0].values->localizedTypeDescription, comment("inode/directory"));
}

TEST(FileSystem, ReadsTheValuesOfOneItem)
{
    TestDir dir;
    dir.makeFile("notes.txt", "hello", modified);
    dir.makeFolder("Music");
    dir.makeFile("private.txt");
    dir.makeFile(".hidden", "private.txt\n");

    const auto file = FileSystem::resourceValues(dir.url("notes.txt"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isDirectory);
    EXPECT_FALSE(file->isHidden);
    EXPECT_EQ(file->localizedName, "notes.txt");
    EXPECT_EQ(file->contentModificationDate, modified);
    EXPECT_EQ(file->fileSize, 5);
    EXPECT_EQ(file->localizedTypeDescription, comment("text/plain"));

    for (const auto &url : { dir.url("Music"), QUrl::fromLocalFile(dir.path("Music")) }) {
        const auto folder = FileSystem::resourceValues(url);
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->isDirectory);
        EXPECT_EQ(folder->localizedName, "Music");
    }

    // The .hidden file of the containing folder is consulted for a single item too.
    EXPECT_TRUE(FileSystem::resourceValues(dir.url("private.txt"))->isHidden);
    EXPECT_TRUE(FileSystem::resourceValues(dir.url(".hidden"))->isHidden);
    // The root folder has no parent and no name of its own, and must still give values.
    EXPECT_TRUE(FileSystem::resourceValues(QUrl::fromLocalFile("/"))->isDirectory);
    for (const auto &url : { dir.url("missing.txt"), QUrl("https://example.com/notes.txt") }) {
        const auto values = FileSystem::resourceValues(url);
        EXPECT_FALSE(values) << url.toString().toStdString();
        EXPECT_FALSE(values.error().isEmpty()) << url.toString().toStdString();
    }
}

TEST_P(FileSystemListing, NameFilterLeavesItemsOutBeforeTheirStatusIsRead)
{
    TestDir dir;
    dir.makeFile("keep.txt");
    dir.makeFile("drop.txt");
    dir.makeFolder("keep folder");
    const auto items = FileSystem::contentsOfDirectory(
            dir.url(), Option::skipsHiddenFiles,
            [](const QString &name) { return name.startsWith("keep"); });
    ASSERT_TRUE(items);
    EXPECT_EQ(sortedNames(*items), QStringList({ "keep folder", "keep.txt" }));
    EXPECT_EQ(find(*items, "keep folder")->url, dir.url("keep folder"));
}

TEST_P(FileSystemListing, TimesBeyondTheRangeOfMillisecondsGiveNoDate)
{
    // tmpfs keeps any 64-bit time that a user sets; most disk file systems
    // clamp times to a few centuries.
    QTemporaryDir dir(QStringLiteral("/dev/shm/quaddle-times-XXXXXX"));
    struct statfs info
    {};
    // Elsewhere the extreme times could be clamped when set, and the rows that expect no date
    // would fail.
    if (!dir.isValid() || ::statfs(QFile::encodeName(dir.path()).constData(), &info) != 0
        || info.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "needs a tmpfs at /dev/shm";

    // The largest qint64 is 9,223,372,036,854,775,807, so the last full second is
    // 9,223,372,036,854,775 and 807 ms remain: 807 ms still fits and 808 ms does not. At the lower
    // end the second is one less than -maxSeconds, with 192 ms counted forward from it;
    // 191,999,999 ns rounds down to 191 ms and falls out of range.
    constexpr qint64 maxSeconds = std::numeric_limits<qint64>::max() / 1000;
    struct TimeCase
    {
        const char *name;
        qint64 seconds;
        long nanoseconds;
        // Empty when the time has no value in milliseconds that fits, and no date may be given.
        std::optional<qint64> msecs;
    };
    // Nanoseconds count forward even before 1970: -1 s with 500,000,000 ns is -500 ms.
    const std::vector<TimeCase> cases{
        { "future", 100'000'000'000'000'000, 0, std::nullopt },
        { "past", -100'000'000'000'000'000, 0, std::nullopt },
        { "latest", std::numeric_limits<qint64>::max(), 999'999'999, std::nullopt },
        { "earliest", std::numeric_limits<qint64>::min(), 0, std::nullopt },
        { "last millisecond", maxSeconds, 807'000'000, std::numeric_limits<qint64>::max() },
        { "one past it", maxSeconds, 808'000'000, std::nullopt },
        { "first millisecond", -maxSeconds - 1, 192'000'000, std::numeric_limits<qint64>::min() },
        { "one before it", -maxSeconds - 1, 191'999'999, std::nullopt },
        { "year 9999", 253'402'300'799, 999'000'000, 253'402'300'799'999 },
        { "before 1970", -1, 500'000'000, -500 },
    };
    for (const auto &[name, seconds, nanoseconds, msecs] : cases) {
        const auto path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Closed before the times are set, so that nothing done to the open file can change them.
        file.close();
        const struct timespec times[2]{ { seconds, nanoseconds }, { seconds, nanoseconds } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    const auto folder = QUrl::fromLocalFile(dir.path() + u'/');
    const auto items = list(folder);
    for (const auto &[name, seconds, nanoseconds, msecs] : cases) {
        const auto *item = find(items, QString::fromUtf8(name));
        ASSERT_TRUE(item && item->values) << name;
        const auto single = FileSystem::resourceValues(item->url);
        ASSERT_TRUE(single) << name;
        for (const auto &values : { *item->values, *single }) {
            const auto &date = values.contentModificationDate;
            EXPECT_EQ(date.has_value(), msecs.has_value()) << name;
            if (date && msecs) {
                EXPECT_EQ(date->toMSecsSinceEpoch(), *msecs) << name;
                EXPECT_EQ(date->timeSpec(), Qt::UTC) << name;
            }
            // The change time is now, whatever the modification time.
            EXPECT_TRUE(values.addedToDirectoryDate) << name;
        }
    }
}

TEST_P(FileSystemListing, ItemsComeInTheOrderTheFolderIsRead)
{
    // Enough names for many batches on every road, of every type, some
    // hidden and some refused by the filter.
    TestDir dir;
    for (int i = 0; i < 300; ++i) {
        // Here item 6.txt is a file of 6 bytes and item 7 a folder. Files differ in size, so
        // values given to the wrong item show up in the comparison.
        const auto name = QStringLiteral("item %1%2").arg(i).arg(i % 3 == 0 ? ".txt" : "");
        if (i % 7 == 0)
            dir.makeFolder(name);
        else
            dir.makeFile(name, QByteArray(i, 'x'));
    }
    for (int i = 0; i < 20; ++i)
        dir.makeFile(QStringLiteral(".dot %1").arg(i));
    dir.makeFile(".hidden", "item 5\nitem 77\n");
    const FileSystem::NameFilter noNines = [](const QString &name) { return !name.contains('9'); };

    const auto listing = [&](const FileSystem::NameFilter &includes,
                             FileSystem::ListingOptions options) {
        const auto items = FileSystem::contentsOfDirectory(dir.url(), options, includes);
        EXPECT_TRUE(items);
        // One string per item gathers name, URL, size, type and hidden mark; -1 stands for a
        // folder's missing size. Comparing the lists checks order and values together.
        QStringList described;
        for (const auto &item : items.valueOr({})) {
            EXPECT_TRUE(item.values) << item.name.toStdString();
            described << item.name + u' ' + item.url.toString() + u' '
                                 + QString::number(item.values->fileSize.value_or(-1)) + u' '
                                 + item.values->localizedTypeDescription.value_or("-")
                                 + (item.values->isHidden ? " hidden" : "");
        }
        return described;
    };
    // 300 items, 20 dot files and .hidden make 321; without the dot names, item 5 and item 77, 298
    // remain. Of the numbers 0 to 299, 3 * 81 = 243 have no 9, and less the two listed names that
    // gives 241. With hidden items it is 243 plus 18 dot files and .hidden, 262.
    const std::vector<std::tuple<FileSystem::NameFilter, Option, qsizetype>> cases{
        { {}, Option::skipsHiddenFiles, 298 },
        { {}, Option::none, 321 },
        { noNines, Option::skipsHiddenFiles, 241 },
        { noNines, Option::none, 262 },
    };
    for (const auto &[includes, option, count] : cases) {
        // The lambda is called at once and ends the life of single before the last line lists
        // again, on the test's own road.
        const auto expected = [&] {
            ScopedListingRoad single(ListingRoad::singleThreaded());
            return listing(includes, option);
        }();
        // Guards the reference itself: two listings that lack the same items would otherwise
        // agree.
        EXPECT_EQ(expected.size(), count);
        EXPECT_EQ(listing(includes, option), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, FileSystemListing,
                         testing::Values(ListingRoad::singleThreaded(), ListingRoad::spread(1),
                                         ListingRoad::spread(7), ListingRoad::spread(64),
                                         ListingRoad::spread(5, 100)),
                         [](const testing::TestParamInfo<ListingRoad> &info) {
                             // The road's name becomes part of the test's name, so it may hold
                             // only letters, digits and underscores.
                             return info.param.name();
                         });
