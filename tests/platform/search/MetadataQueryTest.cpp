#include "search/MetadataQuery.h"
#include "core/NotificationCenter.h"
#include "testing/ManualClock.h"

#include "TestDir.h"
#include "TestEnvironment.h"
#include "testing/FakeMetadataQuery.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::FakeMetadataQuery;
using platform::MetadataItem;
using platform::MetadataQuery;
using platform::MetadataSortDescriptor;
using Attribute = platform::MetadataSortDescriptor::Attribute;

namespace {

struct RecentlyUsed
{
    QString path;
    QString modified;
    QString visited;
};

void writeRecentlyUsed(const QList<RecentlyUsed> &entries, const QByteArray &extra = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<xbel version=\"1.0\" "
                     "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n";
    for (const auto &entry : entries) {
        xml += "  <bookmark href=\"" + QUrl::fromLocalFile(entry.path).toEncoded()
               + "\" added=\"2020-01-01T00:00:00Z\" modified=\"" + entry.modified.toUtf8()
               + "\" visited=\"" + entry.visited.toUtf8()
               + "\">\n    <info><metadata owner=\"http://freedesktop.org\">"
                 "<bookmark:applications><bookmark:application name=\"x\" exec=\"x\" "
                 "modified=\"2099-01-01T00:00:00Z\" count=\"1\"/></bookmark:applications>"
                 "</metadata></info>\n  </bookmark>\n";
    }
    xml += extra + "</xbel>\n";
    QFile file(TestEnvironment::dataHome() + "/recently-used.xbel");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
}

/// Counts the query's notifications.
struct Observer
{
    explicit Observer(MetadataQuery &query)
    {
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
        query.setSearchScopes({ home.path() });
        query.setContentChangedSince(now.addDays(-365));
        query.setSortDescriptors(
                { { Attribute::lastUsedDate, false }, { Attribute::contentChangeDate, false } });
    }

    platform::ManualClock clock;
    TestDir home;
    QDateTime now{ QDateTime::currentDateTimeUtc() };
    MetadataQuery query;
};

} // namespace

TEST_F(MetadataQueryTest, GathersChangedItemsMostRecentlyUsedFirst)
{
    home.makeFile("old.txt", "x", now.addDays(-400));
    home.makeFile("changed-long-ago-but-opened.txt", "x", now.addDays(-366));
    home.makeFile("a.txt", "x", now.addDays(-3));
    home.makeFile("b.txt", "x", now.addDays(-2));
    home.makeFile("opened-earlier.txt", "x", now.addDays(-30));
    home.makeFile("opened-later.txt", "x", now.addDays(-40));
    home.makeFile("Sub Folder/inner.txt", "x", now.addDays(-1));
    home.setModified("Sub Folder", now.addDays(-10));
    home.makeFile(".cache/hidden-inside.txt", "x", now.addDays(-1));
    QFile::link(home.path("a.txt"), home.path("link.txt"));
    writeRecentlyUsed({
            { home.path("opened-earlier.txt"), "2026-01-01T10:00:00Z", "2026-02-01T10:00:00Z" },
            // The later of the two times counts, at any precision.
            { home.path("opened-later.txt"), "2026-03-01T10:00:00.123456Z", "2025-01-01T10:00Z" },
            { home.path("changed-long-ago-but-opened.txt"), "2026-04-01T10:00:00Z", "" },
    });

    Observer observer(query);
    ASSERT_TRUE(query.start());
    EXPECT_FALSE(query.start());
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    EXPECT_EQ(paths(query.results(), home.path()),
              QStringList({ "opened-later.txt", "opened-earlier.txt", "Sub Folder/inner.txt",
                            "b.txt", "a.txt", "Sub Folder" }));
    EXPECT_EQ(query.results().first().lastUsedDate,
              QDateTime::fromString("2026-03-01T10:00:00.123Z", Qt::ISODateWithMs));
    EXPECT_FALSE(query.results().last().lastUsedDate.has_value());
    EXPECT_EQ(observer.updated, 0);
}

TEST_F(MetadataQueryTest, AnnouncesAnUpdateAfterAFileChanges)
{
    home.makeFile("first.txt", "x", now.addDays(-5));
    Observer observer(query);
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));

    // Nothing changed: a pass runs but announces nothing.
    clock.advance(MetadataQuery::refreshInterval);
    ASSERT_TRUE(clock.runUntil([&] { return clock.pendingCount() == 1; }));
    EXPECT_EQ(observer.updated, 0);

    home.makeFile("second.txt", "x", now.addDays(-1));
    clock.advance(MetadataQuery::refreshInterval);
    ASSERT_TRUE(clock.runUntil([&] { return observer.updated == 1; }));
    EXPECT_EQ(paths(query.results(), home.path()), QStringList({ "second.txt", "first.txt" }));
}

TEST_F(MetadataQueryTest, ResultsHoldStillWhileUpdatesAreDisabled)
{
    FakeMetadataQuery fake;
    Observer observer(fake);
    fake.start();
    fake.setResults({ { "/a", std::nullopt, now } });
    EXPECT_EQ(observer.gathered, 1);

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
    query.stop();
    EXPECT_FALSE(query.isStarted());
    // A second start gathers anew; only its pass is delivered.
    query.start();
    ASSERT_TRUE(clock.runUntil([&] { return observer.gathered == 1; }));
    clock.runUntil([] { return false; }, 100);
    EXPECT_EQ(observer.gathered, 1);
    EXPECT_EQ(observer.updated, 0);
}

TEST_F(MetadataQueryTest, DamagedRecentlyUsedListStillGivesResults)
{
    home.makeFile("file.txt", "x", now.addDays(-1));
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
    MetadataQuery::sort(items, { { Attribute::lastUsedDate, true } });
    EXPECT_EQ(items[0].path, "/none");
    MetadataQuery::sort(items, { { Attribute::lastUsedDate, false } });
    EXPECT_EQ(items[0].path, "/late");
    EXPECT_EQ(items[2].path, "/none");
}
