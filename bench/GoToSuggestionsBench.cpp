// The go-to field's work for one keystroke in a folder of 100,000 items,
// against its floor: one bare read of the folder's directory entries, with
// no status call at all. The field tells folders from files by the entries'
// own types and looks only at names with the typed prefix, so it should
// stay close to that floor.
//
// The folder (one item in twenty a folder, names of the kinds real folders
// hold) is made once, in a temporary folder removed at exit. Medians of
// several repetitions are reported; bench/goto_ratios.py prints them as
// multiples of the floor.

#include "GeneratedFolders.h"
#include "GoToSuggestions.h"
#include "MedianRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>

namespace {

constexpr int repetitions = 5;
constexpr int itemCount = 100'000;

QTemporaryDir *root = nullptr;

const QString &folder()
{
    static const QString path = [] {
        const QString made = root->filePath(QStringLiteral("big"));
        bench::makeFolder(made, itemCount);
        return made;
    }();
    return path;
}

void bareRead(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(folder());
    for (auto _ : state) {
        DIR *dir = ::opendir(path.constData());
        qint64 names = 0;
        while (const dirent *entry = ::readdir(dir))
            names += entry->d_name[0] != '.';
        ::closedir(dir);
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}

/// The typed text after the folder's path, by case.
const char *const typed[]{ "/", "/I", "/Report 1", "/.", "/zzz" };

void keystroke(benchmark::State &state)
{
    const QString text = folder() + QString::fromUtf8(typed[state.range(0)]);
    state.SetLabel(typed[state.range(0)]);
    for (auto _ : state) {
        auto suggestions = GoToSuggestions::suggestions(text);
        if (!suggestions)
            state.SkipWithError("the folder could not be read");
        benchmark::DoNotOptimize(suggestions);
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}

benchmark::internal::Benchmark *configure(benchmark::internal::Benchmark *benchmark)
{
    return bench::medianRows(benchmark, repetitions);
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

    configure(benchmark::RegisterBenchmark("floor", bareRead));
    for (int i = 0; i < int(std::size(typed)); ++i)
        configure(benchmark::RegisterBenchmark("keystroke", keystroke)->Arg(i));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    root = nullptr;
    return 0;
}
