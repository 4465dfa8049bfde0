/*
 * Checks what a metadata query gathers from a temporary home, in which order, and how its results
 * follow later changes. A test typically lays out files with chosen dates, attaches an Observer,
 * starts the query and drives a manual clock until the expected notification has been counted. The
 * Observer has to exist before the start, or an early notification would go uncounted. Assertions
 * on results wait for the clock to run, since a pass is delivered through it. The parameterised
 * cases apply one change each and compare the followed results with those of a newly started
 * query.
 */
#include "search/MetadataQuery.h"
#include "core/NotificationCenter.h"
#include "search/RecentlyUsedList.h"
#include "search/ScopeIndex.h"
#include "testing/ManualClock.h"

#include "TestDir.h"
#include "TestEnvironment.h"
#include "testing/FakeMetadataQuery.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FakeMetadataQuery;
using platform::MetadataItem;
using platform::MetadataQuery;
using platform::MetadataSortDescriptor;
using Attribute = platform::MetadataSortDescriptor::Attribute;

namespace {

struct RecentlyUsed
{
    // The two times are raw text, so that a test can write an empty, imprecise or malformed one
    // into the list.
    QString path;
    QString modified;
    QString visited;
};

// The ASSERT macros return from this helper only: a failed write marks the test as failed, but its
// body goes on.
void writeRecentlyUsed(const QList<RecentlyUsed> &entries, const QByteArray &extra = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<xbel version=\"1.0\" "
                     "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n";
    for (const auto &entry : entries) {
        // The href is an encoded URL, so a space in a path is written as %20. The application's
        // own 2099 time is a decoy: a reader that took it for the time of use would put all listed
        // files at the same far date and break the expected order.
        xml += "  <bookmark href=\"" + QUrl::fromLocalFile(entry.path).toEncoded()
               + "\" added=\"2020-01-01T00:00:00Z\" modified=\"" + entry.modified.toUtf8()
               + "\" visited=\"" + entry.visited.toUtf8()
               + "\">\n    <info><metadata owner=\"http://freedesktop.org\">"
                 "<bookmark:applications><bookmark:application name=\"x\" exec=\"x\" "
                 "modified=\"2099-01-01T00:00:00Z\" count=\"1\"/></bookmark:applications>"
                 "</metadata></info>\n  </bookmark>\n";
    }
    // Whatever is passed as extra lands after the well-formed bookmarks, so a fault in it comes
    // once they have been read.
    xml += extra + "</xbel>\n";
    // Written aside and renamed into place, as GTK saves the list.
    QSaveFile file(TestEnvironment::dataHome() + "/recently-used.xbel");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    ASSERT_TRUE(file.commit());
}

/// Counts the query's notifications.
struct Observer
{
    explicit Observer(MetadataQuery &query)
    {
        // The returned lambda keeps references to the query and to a member counter. An Observer
        // must therefore stay where it was built, and the object comparison keeps a second query
        // in the same test from being counted here.
        auto count = [&query](int &counter) {
            return [&query, &counter](const platform::Notification &note) {
                if (note.object.value<QObject *>() == &query)
                    ++counter;
            };
        };
        gatheredToken = platform::NotificationCenter::defaultCenter().addObserver(
                MetadataQuery::didFinishGatheringNotification, count(gathered));
        updatedToken = platform::NotificationCenter::defaultCenter().addObserver(
                MetadataQuery::didUpdateNotification, count(updated));
    }
    int gathered{ 0 };
    int updated{ 0 };
    platform::ObserverToken gatheredToken;
    platform::ObserverToken updatedToken;
};

// Keeps the order of the items, so that comparing the lists checks the sorting too, and strips the
// temporary folder, whose name differs from run to run.
QStringList paths(const QList<MetadataItem> &items, const QString &base)
{
    QStringList result;
    for (const auto &item : items)
        result << QDir(base).relativeFilePath(item.path);
    return result;
}

class MetadataQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings shared by the tests: one scope, a cut-off 365 days back, and the latest use
        // first, with the change date deciding between items of equal or absent use.
        query.setSearchScopes({ home.path() });
        query.setContentChangedSince(now.addDays(-365));
        query.setSortDescriptors(
                { { Attribute::lastUsedDate, false }, { Attribute::contentChangeDate, false } });
    }

    /// Lets the query see the kernel's events and its gathering time pass,
    /// in virtual time, until the predicate holds.
    bool settle(const std::function<bool()> &predicate)
    {
        // Each round first lets pending work run, then moves the clock by one update latency so
        // that a waiting update falls due. A change seen in several parts may need several rounds;
        // after 100 the wait is given up and false returned.
        for (int round = 0; round < 100; ++round) {
            if (clock.runUntil(predicate, 50))
                return true;
            clock.advance(MetadataQuery::updateLatency);
        }
        return false;
    }

    // Members are destroyed in reverse order, so the query goes first, while the clock and the
    // home still exist.
    platform::ManualClock clock;
    TestDir home;
    // Read once, so that file dates and the cut-off are offsets from the same instant.
    QDateTime now{ QDateTime::currentDateTimeUtc() };
    MetadataQuery query;
};

} // namespace

TEST_F(MetadataQueryTest, GathersChangedItemsMostRecentlyUsedFirst)
{
    home.makeFile("old.txt", "x", now.addDays(-400));
    // One day past the cut-off. The list below gives it the latest use of all, yet it stays out of
    // the results: being opened does not make up for an old change.
    home.makeFile("changed-long-ago-but-opened.txt", "x", now.addDays(-366));
    home.makeFile("a.txt", "x", now.addDays(-3));
    home.makeFile("b.txt", "x", now.addDays(-2));
    home.makeFile("opened-earlier.txt", "x", now.addDays(-30));
    home.makeFile("opened-later.txt", "x", now.addDays(-40));
    home.makeFile("Sub Folder/inner.txt", "x", now.addDays(-1));
    // Set after inner.txt is made, because adding an entry to a folder renews the folder's
    // modification time.
    home.setModified("Sub Folder", now.addDays(-10));
    home.makeFile(".cache/hidden-inside.txt", "x", now.addDays(-1));
    // The link is absent from the expected results, although its target a.txt is there.
    QFile::link(home.path("a.txt"), home.path("link.txt"));
    writeRecentlyUsed({
            { home.path("opened-earlier.txt"), "2026-01-01T10:00:00Z", "2026-02-01T10:00:00Z" },
            // The later of the two times counts, at any precision.
            { home.path("opened-later.txt"), "2026-03-01T10:00:00.123456Z", "2025-01-01T10:00Z" },
            { home.path("changed-long-ago-but-opened.txt"), "2026-04-01T10:00:00Z", "" },
    });

    // A second start on a running query is refused with false, and the gathered count still ends
    // at one.
    Observer observer(query);
    ASSERT_TRUE(query.start());
    EXPECT_FALSE(query.start());
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    // The two opened files lead with uses on 1 March and 1 February. The rest have no use and
    // follow by change: 1, 2, 3 and 10 days ago.
    EXPECT_EQ(paths(query.results(), home.path()),
              QStringList({ "opened-later.txt", "opened-earlier.txt", "Sub Folder/inner.txt",
                            "b.txt", "a.txt", "Sub Folder" }));
    // The fraction .123456 is cut to whole milliseconds, .123.
    EXPECT_EQ(query.results().first().lastUsedDate,
              QDateTime::fromString("2026-03-01T10:00:00.123Z", Qt::ISODateWithMs));
    EXPECT_FALSE(query.results().last().lastUsedDate.has_value());
    // The first pass is announced as gathered only, not as an update as well.
    EXPECT_EQ(observer.updated, 0);
}

TEST_F(MetadataQueryTest, FollowsChangesWithoutCrawlingAgain)
{
    home.makeFile("first.txt", "x", now.addDays(-5));
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    ASSERT_TRUE(query.isFollowingChanges());

    // Nothing changes: nothing runs, however long the query waits.
    clock.runUntil([] { return false; }, 50);
    // With changes being followed, no timer is left waiting, so even ten refresh intervals bring
    // no further pass.
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(10 * MetadataQuery::refreshInterval);
    EXPECT_EQ(observer.updated, 0);

    // A burst of changes is one update, a latency after the first.
    for (const char *name : { "second.txt", "third.txt", "fourth.txt" })
        home.makeFile(name, "x", now.addDays(-1));
    // The files exist at once, but the query hears of them only while the clock runs. One pending
    // entry shows that the whole burst shares a single timer.
    ASSERT_TRUE(clock.runUntil([&] { return clock.pendingCount() == 1; }));
    // Stops one tick short of the latency to show that the update is not early; the next tick
    // makes it due.
    clock.advance(MetadataQuery::updateLatency - platform::Duration(1));
    EXPECT_EQ(observer.updated, 0);
    clock.advance(platform::Duration(1));
    ASSERT_TRUE(clock.runUntil([&] { return observer.updated == 1; }));
    // The three new files tie on both dates, and their expected order is that of their names.
    EXPECT_EQ(paths(query.results(), home.path()),
              QStringList({ "fourth.txt", "second.txt", "third.txt", "first.txt" }));
    clock.runUntil([] { return false; }, 50);
    EXPECT_EQ(observer.updated, 1);
}

/// One change after the gathering: the results that follow must be those
/// of a fresh crawl of the changed home.
struct ChangeCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    // Runs before the query starts, so its files belong to the first gathering; change runs after
    // it.
    std::function<void(TestDir &, const QDateTime &)> before;
    std::function<void(TestDir &, const QDateTime &)> change;
    // Relative paths in result order, not merely a set.
    QStringList expected;
};

class MetadataQueryChange : public MetadataQueryTest, public testing::WithParamInterface<ChangeCase>
{};

TEST_P(MetadataQueryChange, GivesTheResultsOfAFreshCrawl)
{
    const auto &param = GetParam();
    // The file is 100 days old, but making it gives the Documents folder a time of about now. That
    // is why Documents leads wherever a case does not date it.
    home.makeFile("Documents/kept.txt", "x", now.addDays(-100));
    param.before(home, now);
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));

    param.change(home, now);
    // Both conditions are needed. In FileWritten the list of paths is the same before and after,
    // so only the count proves that an update came; elsewhere an early update may show a change
    // half done, and the wait goes on.
    ASSERT_TRUE(settle([&] {
        return observer.updated > 0 && paths(query.results(), home.path()) == param.expected;
    })) << paths(query.results(), home.path()).join(", ").toStdString();
    EXPECT_TRUE(query.isFollowingChanges());

    // Takes the settings of the followed query, so that a difference can come only from how the
    // results were reached.
    MetadataQuery fresh;
    fresh.setSearchScopes(query.searchScopes());
    fresh.setContentChangedSince(*query.contentChangedSince());
    fresh.setSortDescriptors(query.sortDescriptors());
    Observer freshObserver(fresh);
    fresh.start();
    ASSERT_TRUE(clock.runUntil([&] { return freshObserver.gathered == 1; }));
    // Compares whole items, which catches a stale date that the list of paths would hide.
    EXPECT_EQ(query.results(), fresh.results());
}

void nothing(TestDir &, const QDateTime &) {}

INSTANTIATE_TEST_SUITE_P(
        Cases, MetadataQueryChange,
        testing::Values(ChangeCase{ "FileWritten",
                                    nothing,
                                    [](TestDir &home, const QDateTime &now) {
                                        home.makeFile("Documents/kept.txt", "more",
                                                      now.addDays(-1));
                                    },
                                    { "Documents", "Documents/kept.txt" } },
                        ChangeCase{ "FileRemoved",
                                    [](TestDir &home, const QDateTime &now) {
                                        home.makeFile("Documents/gone.txt", "x", now.addDays(-2));
                                    },
                                    [](TestDir &home, const QDateTime &) {
                                        QFile::remove(home.path("Documents/gone.txt"));
                                    },
                                    { "Documents", "Documents/kept.txt" } },
                        ChangeCase{ "FolderMadeWithFiles",
                                    nothing,
                                    [](TestDir &home, const QDateTime &now) {
                                        // Two folders and a file appear together, so the inner
                                        // ones may exist before the new outer folder is watched.
                                        // The folder dates come last, as making the file renews
                                        // them.
                                        home.makeFile("New/Inner/deep.txt", "x", now.addDays(-3));
                                        home.setModified("New/Inner", now.addDays(-4));
                                        home.setModified("New", now.addDays(-5));
                                    },
                                    { "Documents", "New/Inner/deep.txt", "New/Inner", "New",
                                      "Documents/kept.txt" } },
                        ChangeCase{ "FolderMovedAndRenamed",
                                    [](TestDir &home, const QDateTime &now) {
                                        home.makeFile("Old/Inner/deep.txt", "x", now.addDays(-3));
                                        home.setModified("Old/Inner", now.addDays(-4));
                                    },
                                    [](TestDir &home, const QDateTime &now) {
                                        // The file inside is not touched itself, yet its path has
                                        // to change along with the folder's. The move alters the
                                        // entries of both Old and Documents, so their dates are
                                        // set afterwards.
                                        QDir().rename(home.path("Old/Inner"),
                                                      home.path("Documents/Moved"));
                                        home.setModified("Old", now.addDays(-6));
                                        home.setModified("Documents", now.addDays(-7));
                                    },
                                    { "Documents/Moved/deep.txt", "Documents/Moved", "Old",
                                      "Documents", "Documents/kept.txt" } },
                        ChangeCase{ "FolderRemoved",
                                    [](TestDir &home, const QDateTime &now) {
                                        home.makeFile("Old/Inner/deep.txt", "x", now.addDays(-3));
                                    },
                                    [](TestDir &home, const QDateTime &) {
                                        // The whole subtree has to leave the results, including
                                        // the file two levels down.
                                        QDir(home.path("Old")).removeRecursively();
                                    },
                                    { "Documents", "Documents/kept.txt" } },
                        ChangeCase{ "SavedThroughAHiddenTemporaryFile",
                                    nothing,
                                    [](TestDir &home, const QDateTime &) {
                                        const auto temporary
                                                = home.makeFile("Documents/.save-XXXX", "x");
                                        // QFile::rename does not replace an existing file, so the
                                        // old one is removed first. The query may see a moment
                                        // without kept.txt, and the hidden name must not turn up
                                        // in the results.
                                        QFile::remove(home.path("Documents/kept.txt"));
                                        QFile::rename(temporary, home.path("Documents/kept.txt"));
                                    },
                                    { "Documents", "Documents/kept.txt" } },
                        ChangeCase{ "InsideAHiddenFolder",
                                    nothing,
                                    [](TestDir &home, const QDateTime &now) {
                                        home.makeFile(".cache/Inner/new.txt", "x", now);
                                        home.makeFile("Documents/.hidden/new.txt", "x", now);
                                        // The hidden files give nothing to wait for, so dating
                                        // Documents 200 days back provides a visible change: it
                                        // drops behind kept.txt at 100 days. It comes last because
                                        // making .hidden renews the folder's time.
                                        home.setModified("Documents", now.addDays(-200));
                                    },
                                    { "Documents/kept.txt", "Documents" } },
                        ChangeCase{ "OpenedSinceTheGathering",
                                    [](TestDir &home, const QDateTime &now) {
                                        home.makeFile("Documents/other.txt", "x", now.addDays(-1));
                                    },
                                    [](TestDir &home, const QDateTime &) {
                                        // No file in the home changes here, only the list.
                                        // kept.txt moves from last to first as the one item with a
                                        // use.
                                        writeRecentlyUsed({ { home.path("Documents/kept.txt"),
                                                              "2026-01-01T10:00:00Z", "" } });
                                    },
                                    { "Documents/kept.txt", "Documents", "Documents/other.txt" } },
                        ChangeCase{ "ChangedLongAgo",
                                    nothing,
                                    [](TestDir &home, const QDateTime &now) {
                                        // All three dates, 400, 500 and 600 days, lie behind the
                                        // cut-off of 365, so items gathered earlier must be
                                        // dropped and the results end empty.
                                        home.makeFile("Documents/old.txt", "x", now.addDays(-400));
                                        home.setModified("Documents/kept.txt", now.addDays(-500));
                                        home.setModified("Documents", now.addDays(-600));
                                    },
                                    {} }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(MetadataQueryTest, ResultsHoldStillWhileUpdatesAreDisabled)
{
    FakeMetadataQuery fake;
    Observer observer(fake);
    fake.start();
    // The first results after a start count as the gathering; later ones count as updates.
    fake.setResults({ { "/a", std::nullopt, now } });
    EXPECT_EQ(observer.gathered, 1);

    // The new results are held back rather than lost: the old list stays readable, and enabling
    // updates delivers the held one with a single notification.
    fake.disableUpdates();
    fake.setResults({ { "/b", std::nullopt, now } });
    EXPECT_EQ(fake.results().first().path, "/a");
    EXPECT_EQ(observer.updated, 0);
    fake.enableUpdates();
    EXPECT_EQ(fake.results().first().path, "/b");
    EXPECT_EQ(observer.updated, 1);
}

TEST_F(MetadataQueryTest, StopDropsAPassInFlight)
{
    home.makeFile("file.txt", "x", now);
    Observer observer(query);
    query.start();
    // Comes before the clock has run, so the first pass cannot have been delivered yet.
    query.stop();
    EXPECT_FALSE(query.isStarted());
    // A second start gathers anew; only its pass is delivered.
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    // Runs on after the first delivery to give a late result of the stopped pass the chance to
    // show up as a second count.
    clock.runUntil([] { return false; }, 100);
    EXPECT_EQ(observer.gathered, 1);
    EXPECT_EQ(observer.updated, 0);
}

TEST_F(MetadataQueryTest, DamagedRecentlyUsedListStillGivesResults)
{
    home.makeFile("file.txt", "x", now.addDays(-1));
    // Three faults at once: an unreadable modified time, for which the visited time has to stand
    // in, a bookmark that is no local file, and an element left open, which makes the XML
    // ill-formed. The entry read before the fault must still count.
    writeRecentlyUsed({ { home.path("file.txt"), "not a date", "2026-01-01T00:00:00Z" } },
                      "<bookmark href=\"https://example.com/\" visited=\"2026-01-01T00:00:00Z\"/>"
                      "<unclosed>");
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    ASSERT_EQ(query.results().size(), 1);
    EXPECT_EQ(query.results().first().lastUsedDate,
              QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate));
}

TEST(MetadataQuerySort, AbsentDatesOrderBeforeEveryDate)
{
    const QDateTime day(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    QList<MetadataItem> items{ { "/none", std::nullopt, std::nullopt },
                               { "/early", day, day },
                               { "/late", day.addDays(1), day } };
    // Ascending gives none, early, late. Descending is the exact reverse, so an item without a
    // date comes last there, which keeps never-opened files behind opened ones.
    MetadataQuery::sort(items, { { Attribute::lastUsedDate, true } });
    EXPECT_EQ(items[0].path, "/none");
    MetadataQuery::sort(items, { { Attribute::lastUsedDate, false } });
    EXPECT_EQ(items[0].path, "/late");
    EXPECT_EQ(items[2].path, "/none");
}

TEST_F(MetadataQueryTest, AFileTimeOutOfRangeGivesNoDate)
{
    // Only some file systems store such times; tmpfs does, for any user.
    const auto shm = folderOnAnotherFileSystem(home.path());
    if (!shm)
        GTEST_SKIP() << "no second file system";
    const QString far = shm->filePath("far-future.txt");
    const QString near = shm->filePath("recent.txt");
    for (const auto &path : { far, near }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Times a thousand for milliseconds this is 10^20, beyond the 9.2 * 10^18 that a qint64 holds.
    // The second element is the modification time.
    const timespec times[2]{ { 100'000'000'000'000'000, 0 }, { 100'000'000'000'000'000, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(far).constData(), times, 0), 0);
    // The struct keyword is required, since the function of the same name hides the type.
    struct stat status
    {};
    ASSERT_EQ(::stat(QFile::encodeName(far).constData(), &status), 0);
    // A file system may store a nearer time without reporting an error, so the value is read back
    // before the test relies on it.
    if (status.st_mtim.tv_sec != times[1].tv_sec)
        GTEST_SKIP() << "the file system clamps file times";

    query.setSearchScopes({ shm->path() });
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    // Without a change date the far file cannot meet the cut-off and is left out, while its
    // neighbour is still found.
    EXPECT_EQ(paths(query.results(), shm->path()), QStringList({ "recent.txt" }));
}

// Nanoseconds are cut, not rounded: 999'999'999 gives 999 ms. They count forward from the second
// even before 1970, so -1 s and 500'000'000 ns make -1000 + 500 = -500. The pair ending in 807 and
// 808 ms sits on either side of the largest qint64, and a value that does not fit gives nullopt.
TEST(MetadataQueryTimes, MillisecondsOfFileTimes)
{
    const struct
    {
        qint64 seconds;
        long nanoseconds;
        std::optional<qint64> milliseconds;
    } cases[] = {
        { 0, 0, 0 },
        { 1'700'000'000, 999'999'999, 1'700'000'000'999 },
        { -1, 500'000'000, -500 },
        { 9'223'372'036'854'775, 807'000'000, std::numeric_limits<qint64>::max() },
        { 9'223'372'036'854'775, 808'000'000, std::nullopt },
        { 100'000'000'000'000'000, 0, std::nullopt },
        { std::numeric_limits<qint64>::min(), 0, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::ScopeIndex::milliseconds(c.seconds, c.nanoseconds), c.milliseconds)
                << c.seconds << " s " << c.nanoseconds << " ns";
}

TEST_F(MetadataQueryTest, AHomeTooLargeToWatchIsCrawledAgainEveryInterval)
{
    for (const char *name : { "A/a.txt", "B/b.txt", "C/c.txt", "D/d.txt" })
        home.makeFile(name, "x", now.addDays(-3));
    // The home and its four folders would take five watches, so three are not enough and the query
    // falls back to crawling at intervals.
    query.setWatchBudget(3);
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    EXPECT_FALSE(query.isFollowingChanges());
    // Four files and the four folders that hold them.
    EXPECT_EQ(query.results().size(), 8);

    home.makeFile("A/new.txt", "x", now.addDays(-1));
    clock.runUntil([] { return false; }, 50);
    // Stops one tick before the interval ends: the new file is there but must not be reported
    // until the next crawl is due.
    clock.advance(MetadataQuery::refreshInterval - platform::Duration(1));
    clock.runUntil([] { return false; }, 50);
    EXPECT_EQ(observer.updated, 0);
    clock.advance(platform::Duration(1));
    ASSERT_TRUE(clock.runUntil([&] { return observer.updated == 1; }));
    EXPECT_EQ(query.results().size(), 9);
}

TEST_F(MetadataQueryTest, TheFilterAndTheLimitRunOnTheWorker)
{
    // Ages run from 1 to 20 days, so the order of the results is that of the numbers.
    for (int i = 0; i < 20; ++i)
        home.makeFile(QStringLiteral("file-%1.txt").arg(i, 2, 10, QChar('0')), "x",
                      now.addDays(-1 - i));
    // Atomic because the filter runs on another thread than the assertions.
    std::atomic<int> onMainThread{ 0 };
    std::atomic<int> calls{ 0 };
    query.setResultFilter([&](MetadataItem &item) {
        ++calls;
        if (platform::MainQueue::isMainThread())
            ++onMainThread;
        // Odd files are refused; the kept ones carry what the filter read.
        item.resourceValues = platform::ResourceValues{};
        // Not the real size, which is one byte, but a mark that shows below that what the filter
        // writes into an item reaches the results.
        item.resourceValues->fileSize = item.path.size();
        return !item.path.endsWith(QStringLiteral("1.txt"))
               && !item.path.endsWith(QStringLiteral("3.txt"));
    });
    query.setResultLimit(5);
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    EXPECT_EQ(paths(query.results(), home.path()),
              QStringList({ "file-00.txt", "file-02.txt", "file-04.txt", "file-05.txt",
                            "file-06.txt" }));
    // Files 00 to 06 are asked, 01 and 03 are refused, and the remaining five fill the limit.
    EXPECT_EQ(calls, 7) << "the walk stops at the fifth result";
    EXPECT_EQ(onMainThread, 0);
    EXPECT_EQ(query.results().first().resourceValues->fileSize,
              query.results().first().path.size());

    // The filter's verdicts are kept: after the change only the item newly
    // reached is asked.
    home.makeFile("file-00.txt", "more", now.addDays(-30));
    // file-00 is now 30 days old and falls behind all the others. Files 01 to 06 keep their
    // verdicts, and file-07 is asked to fill the fifth place, which makes eight calls.
    ASSERT_TRUE(settle([&] { return observer.updated == 1; }));
    EXPECT_EQ(paths(query.results(), home.path()),
              QStringList({ "file-02.txt", "file-04.txt", "file-05.txt", "file-06.txt",
                            "file-07.txt" }));
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(onMainThread, 0);
}

TEST_F(MetadataQueryTest, ARecentlyUsedListThatIsNotARegularFileIsNotWaitedOn)
{
    home.makeFile("file.txt", "x", now.addDays(-1));
    const QString list = TestEnvironment::dataHome() + "/recently-used.xbel";
    // mkfifo fails if the name is taken, and an earlier test may have left a list there.
    QFile::remove(list);
    ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    Observer observer(query);
    query.start();
    // Kept in a variable instead of asserted at once, because a failed assertion would return
    // before a blocked reader is released.
    const bool gathered = clock.runUntil([&] { return observer.gathered == 1; });
    // Lets a reader that did wait go, so that the test ends either way.
    const int writer = ::open(QFile::encodeName(list).constData(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing fails when nobody has the pipe open for reading, so a
    // negative value is the expected outcome here.
    if (writer >= 0)
        ::close(writer);
    ASSERT_TRUE(gathered);
    ASSERT_EQ(query.results().size(), 1);
    // The file is still found; only its time of use is missing.
    EXPECT_FALSE(query.results().first().lastUsedDate);
    EXPECT_FALSE(platform::RecentlyUsedList::read(list));
}
