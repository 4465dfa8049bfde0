// The listings against what they stand on, measured side by side in one run
// on generated folders of 10,000 and 100,000 items (offscreen):
//
// - load: DirectoryLoader::load alone, the reference;
// - show/<view>: showing the folder in FileListView, IconGridView and a
//   one-column ColumnsView: the load, the build and the first complete paint,
//   rendered into an image;
// - click/<view>: a click that changes the selection, until repainted;
// - pageScroll/<view>: one wheel event of a page until repainted, in the list
//   and the grid, and in a plain QListView with uniform item sizes over a
//   QStringListModel of the same names (the peer baseline);
// - columnDown: Down in the 100,000-item column of the column view, from the
//   middle of the column, until repainted.
//
// After the runs the ratios are printed with their targets: showing at most
// 1.25 times the load, a click and a key each at most 5% of one load, a page
// of scrolling at most twice the QListView's.

#include "BrowserState.h"
#include "DirectoryLoader.h"
#include "DirectoryWatcher.h"
#include "GeneratedFolders.h"
#include "MedianRows.h"
#include "core/BackgroundWork.h"
#include "core/FileURL.h"
#include "views/ColumnPane.h"
#include "views/ColumnsView.h"
#include "views/FileListView.h"
#include "views/FolderListing.h"
#include "views/IconGridView.h"
#include "views/ItemCell.h"
#include "views/VirtualItemView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int repetitions = 5;
const int folderSizes[]{ 10'000, 100'000 };
const QSize windowSize(720, 460);

/// The browser's window as far as the key handlers can tell: its class name
/// holds "Popover".
class BenchPopoverWindow : public QWidget
{
    Q_OBJECT
};

QTemporaryDir *root = nullptr;

QString makeFolder(int count)
{
    const QString path = root->filePath(QString::number(count));
    bench::makeFolder(path, count);
    return path;
}

QUrl folder(qint64 count)
{
    static std::map<qint64, QString> folders;
    auto it = folders.find(count);
    if (it == folders.end()) {
        it = folders.emplace(count, makeFolder(int(count))).first;
        // Listed once before anything is measured, so that no measurement
        // pays for the file system's first look at a new folder.
        benchmark::DoNotOptimize(DirectoryLoader::load(QUrl::fromLocalFile(it->second + u'/'),
                                                       QString(), SortKey::name, true));
    }
    return QUrl::fromLocalFile(it->second + u'/');
}

/// Lets the thumbnails asked for by one measurement finish before the next,
/// so that no measurement shares the workers with another's leftovers.
void drainBackgroundWork()
{
    platform::BackgroundWork::waitForDone();
    QCoreApplication::processEvents();
}

/// Lets the main queue's turns and the repaints they asked for run.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

/// The whole window painted into an image.
void paint(QWidget *window)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    window->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

enum class View { list, grid, columns };

const char *viewName(View view)
{
    switch (view) {
    case View::list:
        return "list";
    case View::grid:
        return "grid";
    case View::columns:
        return "columns";
    }
    return "?";
}

/// One browser window over one folder, with the view in it.
struct Shown
{
    /// A window of the browser's size, shown, without a view yet.
    Shown()
        : window(std::make_unique<BenchPopoverWindow>())
    {
        window->resize(windowSize);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->show();
        settle();
    }

    Shown(View kind, BrowserState &state, DirectoryWatcher &watcher)
        : Shown()
    {
        place(kind, state, watcher);
    }

    /// Puts a new view of the kind into the window and lets it show itself.
    void place(View kind, BrowserState &state, DirectoryWatcher &watcher)
    {
        switch (kind) {
        case View::list:
            view = list = new FileListView(state, watcher);
            break;
        case View::grid:
            view = grid = new IconGridView(state, watcher);
            break;
        case View::columns:
            view = columns = new ColumnsView(state);
            break;
        }
        window->layout()->addWidget(view);
        view->show();
        settle();
    }

    void removeView()
    {
        delete view;
        view = nullptr;
        list = nullptr;
        grid = nullptr;
        columns = nullptr;
    }

    /// The scroll area that shows the items.
    VirtualItemView *items() const
    {
        if (list)
            return list;
        if (grid)
            return grid;
        return columns->pane(0);
    }

    const QList<FileEntry> &entries() const
    {
        if (list)
            return list->entries();
        if (grid)
            return grid->entries();
        return columns->pane(0)->entries();
    }

    /// The cell of the item at the position in the listing shown.
    QWidget *cell(int index) const { return items()->cellFor(index); }

    std::unique_ptr<QWidget> window;
    QWidget *view{ nullptr };
    FileListView *list{ nullptr };
    IconGridView *grid{ nullptr };
    ColumnsView *columns{ nullptr };
};

void load(benchmark::State &state)
{
    drainBackgroundWork();
    const QUrl url = folder(state.range(0));
    for (auto _ : state) {
        auto entries = DirectoryLoader::load(url, QString(), SortKey::name, true);
        if (entries.size() != state.range(0))
            state.SkipWithError("wrong item count");
        // A view keeps its listing; freeing it is not part of the load.
        state.PauseTiming();
        entries = {};
        state.ResumeTiming();
    }
}

void show(benchmark::State &state, View kind)
{
    drainBackgroundWork();
    BrowserState browser(folder(state.range(0)));
    // The browser's window is there already, and its watcher watches the
    // folder it is at; the view is what is shown.
    DirectoryWatcher watcher;
    watcher.watch(folder(state.range(0)));
    Shown shown;
    for (auto _ : state) {
        const quint64 listed = FolderListing::totalListings();
        // Shown, the window paints itself as soon as the view asks for it;
        // holding its updates until the view is in place leaves one complete
        // paint per showing, the one into the image.
        shown.window->setUpdatesEnabled(false);
        shown.place(kind, browser, watcher);
        shown.window->setUpdatesEnabled(true);
        paint(shown.window.get());
        if (FolderListing::totalListings() != listed + 1)
            state.SkipWithError("the folder was not listed exactly once");
        state.PauseTiming();
        shown.removeView();
        settle();
        drainBackgroundWork();
        state.ResumeTiming();
    }
}

void click(benchmark::State &state, View kind)
{
    drainBackgroundWork();
    BrowserState browser(folder(state.range(0)));
    DirectoryWatcher watcher;
    Shown shown(kind, browser, watcher);
    paint(shown.window.get());
    // Two files, the first ones after the folders, clicked in turn: each
    // click is a change of the selection, and in the columns opens nothing.
    const QList<FileEntry> &entries = shown.entries();
    const auto firstFile = std::find_if(entries.cbegin(), entries.cend(),
                                        [](const FileEntry &entry) { return !entry.isDirectory; });
    const int first = int(firstFile - entries.cbegin());
    shown.items()->scrollToCenter(first + 1, false);
    settle();
    drainBackgroundWork();
    int next = first;
    for (auto _ : state) {
        QWidget *cell = shown.cell(next);
        if (!cell) {
            state.SkipWithError("the file to click is not in view");
            break;
        }
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        settle();
        next = next == first ? first + 1 : first;
    }
}

/// One wheel notch with Ctrl held, which scrolls a scroll area by a page,
/// delivered where the wheel over an item ends up: the scroll area's
/// viewport (the items themselves pass the wheel on).
void wheelPage(QAbstractScrollArea *area)
{
    QWidget *viewport = area->viewport();
    const QPoint at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

void pageScroll(benchmark::State &state, std::function<QAbstractScrollArea *(QWidget *)> make)
{
    drainBackgroundWork();
    auto window = std::make_unique<BenchPopoverWindow>();
    window->resize(windowSize);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QAbstractScrollArea *area = make(window.get());
    layout->addWidget(area);
    window->show();
    settle();
    paint(window.get());
    drainBackgroundWork();
    QScrollBar *bar = area->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() == bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            settle();
            state.ResumeTiming();
        }
        const int before = bar->value();
        wheelPage(area);
        settle();
        if (bar->value() == before)
            state.SkipWithError("the wheel did not scroll");
    }
}

void columnDown(benchmark::State &state)
{
    drainBackgroundWork();
    BrowserState browser(folder(state.range(0)));
    DirectoryWatcher watcher;
    Shown shown(View::columns, browser, watcher);
    const QList<FileEntry> &entries = shown.columns->pane(0)->entries();
    // From the middle of the column, over files only, so that no column
    // opens on the way.
    int start = int(entries.size() / 2);
    const auto restart = [&] {
        while (entries.at(start).isDirectory)
            ++start;
        browser.selectSingle(entries.at(start).url);
        settle();
    };
    restart();
    int steps = 0;
    for (auto _ : state) {
        QTest::keyClick(shown.window->windowHandle(), Qt::Key_Down);
        settle();
        if (++steps == 15) {
            // Every twentieth item is a folder: start again before one.
            state.PauseTiming();
            steps = 0;
            start += 1;
            restart();
            state.ResumeTiming();
        }
    }
}

benchmark::internal::Benchmark *configure(benchmark::internal::Benchmark *benchmark)
{
    return bench::medianRows(benchmark, repetitions);
}

void registerBenchmarks()
{
    for (const int size : folderSizes) {
        configure(benchmark::RegisterBenchmark("load", load)->Arg(size));
        for (View kind : { View::list, View::grid, View::columns }) {
            configure(benchmark::RegisterBenchmark((std::string("show/") + viewName(kind)).c_str(),
                                                   show, kind)
                              ->Arg(size));
            configure(benchmark::RegisterBenchmark((std::string("click/") + viewName(kind)).c_str(),
                                                   click, kind)
                              ->Arg(size));
        }
        const auto stateFor = [size] {
            static std::map<int, std::unique_ptr<BrowserState>> states;
            auto &made = states[size];
            if (!made)
                made = std::make_unique<BrowserState>(folder(size));
            return made.get();
        };
        static DirectoryWatcher watcher;
        configure(benchmark::RegisterBenchmark("pageScroll/list", pageScroll,
                                               [stateFor](QWidget *parent) {
                                                   return new FileListView(*stateFor(), watcher,
                                                                           parent);
                                               })
                          ->Arg(size));
        configure(benchmark::RegisterBenchmark("pageScroll/grid", pageScroll,
                                               [stateFor](QWidget *parent) {
                                                   return new IconGridView(*stateFor(), watcher,
                                                                           parent);
                                               })
                          ->Arg(size));
        configure(benchmark::RegisterBenchmark(
                          "pageScroll/QListView", pageScroll,
                          [size](QWidget *parent) {
                              QStringList names;
                              for (const FileEntry &entry : DirectoryLoader::load(
                                           folder(size), QString(), SortKey::name, true))
                                  names << platform::FileURL::lastPathComponent(entry.url);
                              auto *view = new QListView(parent);
                              view->setUniformItemSizes(true);
                              view->setModel(new QStringListModel(names, view));
                              return view;
                          })
                          ->Arg(size));
    }
    configure(benchmark::RegisterBenchmark("columnDown", columnDown)->Arg(100'000));
}

/// The ratios of the medians to their baselines, after the runs.
class RatioReporter : public bench::MedianReporter
{
public:
    void printRatios() const
    {
        std::printf("\nRatios of the medians (and of the fastest runs):\n");
        const auto ratio = [this](const std::string &name, const std::string &base, double target) {
            const auto a = medians.find(name);
            const auto b = medians.find(base);
            if (a == medians.end() || b == medians.end() || b->second <= 0)
                return;
            const double value = a->second / b->second;
            const double fastest = minimums.at(name) / minimums.at(base);
            std::printf("  %-26s / %-26s %7.3f (%6.3f)  target <= %.2f %s\n", name.c_str(),
                        base.c_str(), value, fastest, target, value <= target ? "met" : "NOT MET");
        };
        const auto named = [](const char *what, int size) {
            return QStringLiteral("%1/%2").arg(QLatin1String(what)).arg(size).toStdString();
        };
        for (const int size : folderSizes) {
            for (const char *show : { "show/list", "show/grid", "show/columns" })
                ratio(named(show, size), named("load", size), 1.25);
            for (const char *click : { "click/list", "click/grid", "click/columns" })
                ratio(named(click, size), named("load", size), 0.05);
            for (const char *scroll : { "pageScroll/list", "pageScroll/grid" })
                ratio(named(scroll, size), named("pageScroll/QListView", size), 2.0);
        }
        ratio("columnDown/100000", "load/100000", 0.05);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/quaddle-bench-XXXXXX"));
    if (!temporary.isValid())
        return 1;
    root = &temporary;

    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    root = nullptr;
    return 0;
}

#include "ListingViewBench.moc"
