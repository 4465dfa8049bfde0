// One gathering pass of the home-folder query (the Recents crawl) over a
// home of 200 folders with 100 files each, and the Recents store publishing
// its hundred entries from that many results.
#include "RecentsStore.h"
#include "core/NotificationCenter.h"
#include "search/MetadataQuery.h"
#include "testing/FakeMetadataQuery.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Set by main before the benchmarks run; the folder behind it lasts until main returns.
QString g_home;

void BM_GatheringPass(benchmark::State &state)
{
    platform::ManualClock clock;
    for (auto _ : state) {
        // A new query each iteration, so the time covers setup and teardown as well as the crawl.
        platform::MetadataQuery query;
        query.setSearchScopes({ g_home });
        // The files were created moments ago by main, so the 365-day window leaves none of them
        // out.
        query.setContentChangedSince(QDateTime::currentDateTimeUtc().addDays(-365));
        query.setSortDescriptors(
                { { platform::MetadataSortDescriptor::Attribute::lastUsedDate, false },
                  { platform::MetadataSortDescriptor::Attribute::contentChangeDate, false } });
        bool gathered = false;
        // Registered before start, so that the end of gathering cannot be posted unobserved. The
        // handler only sets the flag that runUntil checks below.
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
                platform::MetadataQuery::didFinishGatheringNotification,
                [&](const platform::Notification &) { gathered = true; });
        query.start();
        clock.runUntil([&] { return gathered; }, 60'000);
        benchmark::DoNotOptimize(query.results().size());
    }
}
BENCHMARK(BM_GatheringPass)->Unit(benchmark::kMillisecond);

void BM_PublishHundredEntries(benchmark::State &state)
{
    // Built in memory before timing begins: 200 folders of 100 files give 20,000 items, and no
    // file is read for them.
    QList<platform::MetadataItem> items;
    for (int folder = 0; folder < 200; ++folder) {
        for (int file = 0; file < 100; ++file) {
            items.append(
                    { QStringLiteral("%1/Folder %2/file %3.txt").arg(g_home).arg(folder).arg(file),
                      std::nullopt, QDateTime::currentDateTimeUtc() });
        }
    }
    auto owned = std::make_unique<platform::FakeMetadataQuery>();
    // The reference is taken before the move. Ownership passes to the store but the object stays
    // where it is, so the query can be driven for as long as the store lives.
    auto &query = *owned;
    RecentsStore store(std::move(owned));
    store.start();
    // The same items in opposite order, so the two deliveries differ in order alone.
    QList<platform::MetadataItem> reversed(items.rbegin(), items.rend());
    // Flipped before it is tested: the first iteration delivers the reversed list, the second the
    // original.
    bool flip = false;
    for (auto _ : state) {
        // Alternating sets make every delivery an update that is published.
        query.setResults((flip = !flip) ? reversed : items);
        benchmark::DoNotOptimize(store.entries().size());
    }
}
BENCHMARK(BM_PublishHundredEntries)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_home = dir.path();
    for (int folder = 0; folder < 200; ++folder) {
        const QString path = QStringLiteral("%1/Folder %2").arg(g_home).arg(folder);
        QDir().mkpath(path);
        for (int file = 0; file < 100; ++file) {
            // Opening for writing creates the empty file, and leaving the scope closes it, so the
            // 20,000 files never hold descriptors together.
            QFile item(QStringLiteral("%1/file %2.txt").arg(path).arg(file));
            if (!item.open(QIODevice::WriteOnly))
                return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
