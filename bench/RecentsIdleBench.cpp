// The Recents store at rest over a home of 200,000 files in 2,020 folders:
// the process time of one full crawl (what every minute cost when the home
// was crawled again each minute), the process time over three idle minutes
// once the crawl is done, and the cost of taking in one changed file. Runs
// on the real event loop and clock.
//
//     RecentsIdleBench [--idle_seconds=180] [--files=200000]
//
// The idle share is printed as a percentage of one core and as a ratio to
// the crawl-every-minute baseline measured in the same run.
#include "RecentsStore.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "search/MetadataQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

QString g_home;
int g_files = 200'000;
int g_idleSeconds = 180;
double g_crawlSeconds = 0;

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const auto fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

double processSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Runs the event loop until the notification is posted by the store's
/// query, or the time passes.
bool waitFor(const QString &notification, RecentsStore &store, platform::Duration timeout)
{
    QEventLoop loop;
    bool posted = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
            notification, [&](const platform::Notification &note) {
                if (note.object.value<QObject *>() == &store.query()) {
                    posted = true;
                    loop.quit();
                }
            });
    platform::MainQueue::asyncAfter(timeout, [&loop] { loop.quit(); });
    loop.exec();
    return posted;
}

void idle(platform::Duration duration)
{
    QEventLoop loop;
    platform::MainQueue::asyncAfter(duration, [&loop] { loop.quit(); });
    loop.exec();
}

std::unique_ptr<RecentsStore> gatheredStore()
{
    auto store = std::make_unique<RecentsStore>(std::make_unique<platform::MetadataQuery>());
    store->start();
    if (!waitFor(platform::MetadataQuery::didFinishGatheringNotification, *store,
                 platform::Duration(600'000)))
        return nullptr;
    return store;
}

/// The baseline: one whole crawl, as each minute cost before changes were
/// followed.
void BM_FullCrawl(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double before = processSeconds();
        auto store = gatheredStore();
        const double spent = processSeconds() - before;
        if (!store) {
            state.SkipWithError("the crawl did not finish");
            return;
        }
        total += spent;
        state.SetIterationTime(spent);
        benchmark::DoNotOptimize(store->entries().size());
    }
    g_crawlSeconds = total / double(state.iterations());
    state.counters["cpu_ms"] = g_crawlSeconds * 1000;
    state.counters["idle_percent_crawling_each_minute"] = g_crawlSeconds / 60 * 100;
}
BENCHMARK(BM_FullCrawl)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Idle(benchmark::State &state)
{
    for (auto _ : state) {
        auto store = gatheredStore();
        if (!store || !store->query().isFollowingChanges()) {
            state.SkipWithError("the home is not followed through its folders");
            return;
        }
        state.counters["resident_MB"] = residentMegabytes();
        const double before = processSeconds();
        idle(platform::Duration(g_idleSeconds * 1000));
        const double spent = processSeconds() - before;
        state.SetIterationTime(spent);
        const double percent = spent / g_idleSeconds * 100;
        state.counters["idle_seconds"] = g_idleSeconds;
        state.counters["cpu_ms"] = spent * 1000;
        state.counters["percent_of_one_core"] = percent;
        if (g_crawlSeconds > 0)
            state.counters["ratio_to_crawling_each_minute"] = percent / (g_crawlSeconds / 60 * 100);
    }
}
BENCHMARK(BM_Idle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

/// One file written: the time from the change to the update, and the
/// process time spent on it (the latency before looking is idle time).
void BM_OneChange(benchmark::State &state)
{
    auto store = gatheredStore();
    if (!store) {
        state.SkipWithError("the crawl did not finish");
        return;
    }
    int round = 0;
    double latency = 0;
    for (auto _ : state) {
        const QString path
                = QStringLiteral("%1/Folder 7/Sub 3/changed %2.txt").arg(g_home).arg(round++);
        const double before = processSeconds();
        const auto written = std::chrono::steady_clock::now();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write");
        file.write("changed");
        file.close();
        if (!waitFor(platform::MetadataQuery::didUpdateNotification, *store,
                     platform::Duration(10'000))) {
            state.SkipWithError("no update");
            return;
        }
        state.SetIterationTime(processSeconds() - before);
        latency += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now()
                                                             - written)
                           .count();
    }
    state.counters["latency_ms"] = latency / double(state.iterations());
}
BENCHMARK(BM_OneChange)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

bool makeHome(const QString &root, int files)
{
    constexpr int topFolders = 20;
    constexpr int subFolders = 100;
    const int perFolder = std::max(1, files / (topFolders * subFolders));
    for (int top = 0; top < topFolders; ++top) {
        for (int sub = 0; sub < subFolders; ++sub) {
            const QString folder
                    = QStringLiteral("%1/Folder %2/Sub %3").arg(root).arg(top).arg(sub);
            if (!QDir().mkpath(folder))
                return false;
            for (int index = 0; index < perFolder; ++index) {
                QFile file(QStringLiteral("%1/file %2.txt").arg(folder).arg(index));
                if (!file.open(QIODevice::WriteOnly))
                    return false;
            }
        }
    }
    return true;
}

int takeOption(int &argc, char **argv, const char *name, int fallback)
{
    const auto length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            const int value = std::atoi(argv[i] + length + 1);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    g_files = takeOption(argc, argv, "--files", g_files);
    g_idleSeconds = takeOption(argc, argv, "--idle_seconds", g_idleSeconds);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_home = dir.path();
    std::fprintf(stderr, "Making a home of %d files in %s ...\n", g_files, qPrintable(g_home));
    if (!makeHome(g_home, g_files))
        return 1;
    // The store crawls the home folder, so that is where it is.
    qputenv("HOME", QFile::encodeName(g_home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_home + QStringLiteral("/.local/share")));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
