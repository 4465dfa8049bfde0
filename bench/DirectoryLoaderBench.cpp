// Folder loading against its floors: one directory read with one statx per
// item and nothing else, on one thread ("floor") and with the statx calls
// spread over as many threads as a parallel listing uses ("floorParallel").
// Also QDir's sorted listing, for comparison, and the loader held to either
// road ("loadSingle", "loadParallel") over a range of sizes, which shows
// where the parallel road starts to pay.
//
// Folders are made once, when a benchmark first needs them, in a temporary
// folder that is removed at exit. Medians of several repetitions are
// reported; run with --benchmark_filter to pick sizes or keys, and with
// --benchmark_enable_random_interleaving=true on a shared machine.

#include "DirectoryLoader.h"
#include "GeneratedFolders.h"
#include "MedianRows.h"
#include "core/BackgroundWork.h"
#include "files/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int repetitions = 5;
const int folderSizes[]{ 1'000, 10'000, 100'000 };
// Where the two roads cross.
const int crossingSizes[]{ 250, 500, 750, 1'000, 1'500, 2'000, 4'000 };

QTemporaryDir *root = nullptr;

// The names of bench::itemName(), one item in twenty a folder. Sizes and dates are set with
// truncate and utimensat: the files stay sparse, so making 100,000 of them takes a few seconds.
QString makeFolder(int count)
{
    const auto path = root->filePath(QString::number(count));
    QDir().mkpath(path);
    std::mt19937 random(count);
    const qint64 now = 1'700'000'000;
    for (int i = 0; i < count; ++i) {
        const auto full = path + u'/' + bench::itemName(i, random);
        const auto encoded = QFile::encodeName(full);
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = now - qint64(random() % (5 * 365 * 86400));
        times[0].tv_nsec = times[1].tv_nsec = 0;
        if (i % 20 == 0) {
            ::mkdir(encoded.constData(), 0755);
        } else {
            const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                // One file in ten is empty; the rest up to 16 MiB.
                const off_t size = i % 10 == 1 ? 0 : off_t(random() % (16 << 20));
                if (::ftruncate(fd, size) != 0)
                    std::perror("ftruncate");
                ::close(fd);
            }
        }
        ::utimensat(AT_FDCWD, encoded.constData(), times, 0);
    }
    return path;
}

const QString &folder(qint64 count)
{
    static std::map<qint64, QString> folders;
    auto it = folders.find(count);
    if (it == folders.end())
        it = folders.emplace(count, makeFolder(int(count))).first;
    return it->second;
}

void bareReadWithStatx(benchmark::State &state)
{
    const auto path = QFile::encodeName(folder(state.range(0)));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = ::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        qint64 total = 0;
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            struct statx info;
            if (::statx(fd, entry->d_name, AT_NO_AUTOMOUNT,
                        STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_SIZE, &info)
                == 0)
                total += qint64(info.stx_size);
        }
        ::closedir(dir);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The spread of a parallel listing of so many names, whatever the threshold.
platform::FileSystem::Split parallelSplit(qsizetype names)
{
    auto spread = platform::FileSystem::spread();
    const auto previous = spread;
    spread.threshold = 0;
    platform::FileSystem::setSpread(spread);
    const auto split = platform::FileSystem::splitFor(names);
    platform::FileSystem::setSpread(previous);
    return split;
}

// The same statx calls in the same batches on as many threads as a parallel
// listing of the folder: the names are read first, as the listing does.
void bareReadWithStatxSpread(benchmark::State &state)
{
    const auto path = QFile::encodeName(folder(state.range(0)));
    const auto split = parallelSplit(state.range(0));
    state.SetLabel(std::to_string(split.threads) + " threads");
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = ::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        std::string names;
        std::vector<size_t> offsets;
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            offsets.push_back(names.size());
            names.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
        ::closedir(dir);
        const auto count = qsizetype(offsets.size());
        std::vector<qint64> totals(size_t(split.batches));
        platform::BackgroundWork::parallelFor(split.batches, split.threads, [&](qsizetype batch) {
            qint64 total = 0;
            const auto end = std::min(count, (batch + 1) * split.batchSize);
            for (auto i = batch * split.batchSize; i < end; ++i) {
                struct statx info;
                if (::statx(fd, names.data() + offsets[size_t(i)], AT_NO_AUTOMOUNT,
                            STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_SIZE, &info)
                    == 0)
                    total += qint64(info.stx_size);
            }
            totals[size_t(batch)] = total;
        });
        ::close(fd);
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Holds listings to one road while it lives.
class Road
{
public:
    explicit Road(qsizetype threshold)
        : m_previous(platform::FileSystem::spread())
    {
        auto spread = m_previous;
        spread.threshold = threshold;
        platform::FileSystem::setSpread(spread);
    }
    ~Road() { platform::FileSystem::setSpread(m_previous); }

private:
    platform::FileSystem::Spread m_previous;
};

void load(benchmark::State &state)
{
    const auto url = QUrl::fromLocalFile(folder(state.range(0)) + u'/');
    const auto key = SortKey::allCases().at(state.range(1));
    state.SetLabel(key.rawValue().toStdString());
    for (auto _ : state) {
        auto entries = DirectoryLoader::load(url, QString(), key, true);
        if (entries.size() != state.range(0))
            state.SkipWithError("wrong item count");
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void loadSingle(benchmark::State &state)
{
    Road road(std::numeric_limits<qsizetype>::max());
    load(state);
}

void loadParallel(benchmark::State &state)
{
    Road road(0);
    load(state);
}

void loadFiltered(benchmark::State &state)
{
    const auto url = QUrl::fromLocalFile(folder(state.range(0)) + u'/');
    for (auto _ : state) {
        auto entries = DirectoryLoader::load(url, QStringLiteral(" report "), SortKey::name, true);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void qdirSortedByName(benchmark::State &state)
{
    const QDir dir(folder(state.range(0)));
    for (auto _ : state) {
        auto infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                       QDir::Name | QDir::DirsFirst | QDir::IgnoreCase);
        benchmark::DoNotOptimize(infos);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

benchmark::internal::Benchmark *configure(benchmark::internal::Benchmark *benchmark)
{
    return bench::medianRows(benchmark, repetitions);
}

void registerBenchmarks()
{
    for (const int size : folderSizes) {
        configure(benchmark::RegisterBenchmark("floor", bareReadWithStatx)->Arg(size));
        configure(
                benchmark::RegisterBenchmark("floorParallel", bareReadWithStatxSpread)->Arg(size));
        for (qsizetype key = 0; key < SortKey::allCases().size(); ++key)
            configure(benchmark::RegisterBenchmark("load", load)->Args({ size, key }));
        configure(benchmark::RegisterBenchmark("loadFiltered", loadFiltered)->Arg(size));
        configure(benchmark::RegisterBenchmark("qdirSortedByName", qdirSortedByName)->Arg(size));
    }
    for (const int size : crossingSizes) {
        configure(benchmark::RegisterBenchmark("loadSingle", loadSingle)->Args({ size, 0 }));
        configure(benchmark::RegisterBenchmark("loadParallel", loadParallel)->Args({ size, 0 }));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/quaddle-bench-XXXXXX"));
    if (!temporary.isValid())
        return 1;
    root = &temporary;

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    root = nullptr;
    return 0;
}
