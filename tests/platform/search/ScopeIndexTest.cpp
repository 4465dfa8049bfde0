/*
 * Tests the index beneath the query directly, without a clock: rebuild crawls, and update then
 * brings the index up to date with what changed on disk. One test overruns the kernel's event
 * queue and expects a crawl to make up for the lost events. The other keeps only a few items in
 * the index and, after each of several changes, compares its front with a fresh index that has
 * room for everything.
 */
#include "search/ScopeIndex.h"
#include "search/TreeWatcher.h"

#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::ScopeIndex;
using platform::TreeWatcher;
using Kind = platform::TreeWatcher::Event::Kind;

namespace {

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Gives 0 when the setting cannot be read or is not a number, which the caller takes as a reason
// to skip.
int queuedEventLimit()
{
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

} // namespace

TEST(ScopeIndex, EventsTheKernelDroppedAreMadeUpByACrawl)
{
    const int limit = queuedEventLimit();
    // The test makes one file more than the limit, so a very long queue would make it too slow.
    if (limit <= 0 || limit > 100'000)
        GTEST_SKIP() << "the kernel's event queue is " << limit << " long";
    TestDir dir;
    dir.makeFile("Folder/first.txt", "x");
    ScopeIndex index({ { dir.path() }, std::nullopt, {}, {}, {}, 0, 0 });
    ASSERT_TRUE(index.rebuild({}));
    // The folder and its file; the scope itself is not counted.
    ASSERT_EQ(index.itemCount(), 2);
    // A watcher of its own on the folder sees the same queue run over.
    TreeWatcher witness;
    ASSERT_EQ(witness.watch(bytes(dir.path("Folder"))), TreeWatcher::WatchResult::watched);

    // Runs to limit inclusive. Each new file raises at least one event, and nothing is read
    // meanwhile, so limit + 1 files are certain to overrun the queue.
    for (int i = 0; i <= limit; ++i) {
        QFile file(dir.path(QStringLiteral("Folder/%1").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto witnessed = witness.readEvents();
    ASSERT_FALSE(witnessed.isEmpty());
    // The kernel puts the overflow mark after the events it could still queue.
    EXPECT_EQ(witnessed.last().kind, Kind::overflow);

    const auto results = index.update({});
    ASSERT_TRUE(results);
    // The limit + 1 new files plus the folder and first.txt: a limit of 16384 gives 16387.
    EXPECT_EQ(index.itemCount(), limit + 3);
    EXPECT_TRUE(index.isFollowingChanges());
    // One watch for the scope and one for Folder: the crawl must not leave doubles behind.
    EXPECT_EQ(index.watchCount(), 2);
}

namespace {

/// An index that keeps only three items for two results, against the
/// answer of a fresh crawl that keeps everything.
class ScopeIndexKeepingFew : public testing::Test
{
protected:
    ScopeIndex::Configuration configuration(int kept) const
    {
        ScopeIndex::Configuration result;
        result.scopes = { dir.path() };
        result.sort = { { platform::MetadataSortDescriptor::Attribute::contentChangeDate, false } };
        // Names with "x" are refused, as the Recents refuse plain folders.
        result.filter = [](platform::MetadataItem &item) {
            // Looks at the last part of the path only, so an x in the name of the temporary folder
            // refuses nothing.
            return !QFileInfo(item.path).fileName().contains('x');
        };
        result.limit = 2;
        result.kept = kept;
        return result;
    }

    QStringList names(const QList<platform::MetadataItem> &items) const
    {
        QStringList result;
        for (const auto &item : items)
            result << QDir(dir.path()).relativeFilePath(item.path);
        return result;
    }

    // Room for a million items means nothing is cut off here, so this answer does not depend on
    // how a small index refills itself.
    QStringList freshResults() const
    {
        ScopeIndex fresh(configuration(1'000'000));
        return names(fresh.rebuild({}).value_or(QList<platform::MetadataItem>()));
    }

    TestDir dir;
    const QDateTime now{ QDateTime::currentDateTimeUtc() };
};

} // namespace

TEST_F(ScopeIndexKeepingFew, KeepsTheFrontOfTheOrderThroughChanges)
{
    for (int day = 1; day <= 9; ++day)
        dir.makeFile(QStringLiteral("Files/file-%1").arg(day), "x", now.addDays(-day));
    // Making the files renewed the folder's time; without this, Files itself would be the newest
    // item.
    dir.setModified("Files", now.addDays(-20));
    ScopeIndex index(configuration(3));
    auto current = names(*index.rebuild({}));
    EXPECT_EQ(current, QStringList({ "Files/file-1", "Files/file-2" }));
    // Ten items exist, nine files and their folder, but only the three at the front are held.
    EXPECT_EQ(index.itemCount(), 3);
    EXPECT_TRUE(index.isTruncated());

    // The steps build on one another: each starts from the files the previous one left. Folder
    // dates are set again after entries are added or removed, to keep the folders out of the first
    // two places.
    const struct
    {
        const char *change;
        std::function<void()> apply;
        QStringList expected;
    } steps[] = {
        { "a file beyond the kept ones becomes the newest",
          [&] { dir.setModified("Files/file-8", now.addSecs(-60)); },
          { "Files/file-8", "Files/file-1" } },
        { "the first two go",
          [&] {
              QFile::remove(dir.path("Files/file-8"));
              QFile::remove(dir.path("Files/file-1"));
              dir.setModified("Files", now.addDays(-20));
          },
          { "Files/file-2", "Files/file-3" } },
        { "refused items come to the front",
          [&] {
              // Three refused items are enough to fill all three kept places, so the index has to
              // look beyond them to find two results.
              dir.makeFile("Files/x-1", "x", now.addSecs(-10));
              dir.makeFile("Files/x-2", "x", now.addSecs(-20));
              dir.makeFile("Files/x-3", "x", now.addSecs(-30));
              dir.setModified("Files", now.addDays(-20));
          },
          { "Files/file-2", "Files/file-3" } },
        { "a kept item moves far back",
          [&] { dir.setModified("Files/file-2", now.addDays(-15)); },
          { "Files/file-3", "Files/file-4" } },
        { "a folder of new items arrives",
          [&] {
              dir.makeFile("More/new-1", "x", now.addSecs(-5));
              dir.setModified("More", now.addDays(-30));
          },
          { "More/new-1", "Files/file-3" } },
    };
    for (const auto &step : steps) {
        step.apply();
        // An update may give no list, in which case the last one has to be still right; the checks
        // below hold it to that.
        if (auto updated = index.update({}))
            current = names(*updated);
        EXPECT_EQ(current, step.expected) << step.change;
        EXPECT_EQ(current, freshResults()) << step.change;
        EXPECT_LE(index.itemCount(), 3 * 8) << step.change;
    }
}
