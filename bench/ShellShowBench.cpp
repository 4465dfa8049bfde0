// From the global shortcut's action to the browser painted, against the
// listing load of the same folder, in one run (offscreen, a release build):
//
// - load/10000: DirectoryLoader::load of a folder of 10,000 items, the
//   reference;
// - shortcutToPainted/<view>/10000: the panel hidden over another folder of
//   that size, the browser's state sent to this one (a hidden browser lists
//   nothing), then the shortcut's action: the panel shows, the root view and
//   the full browser evaluate, the folder is listed, and the time ends when
//   the items view has painted on screen.
//
// The ratios are printed with their target: at most 1.3 times the load.

#include "AppDelegate.h"
#include "AppSettings.h"
#include "BrowserState.h"
#include "DirectoryLoader.h"
#include "GeneratedFolders.h"
#include "MedianRows.h"
#include "ShellServices.h"
#include "core/BackgroundWork.h"
#include "testing/FakeGlobalHotKeys.h"
#include "testing/FakeStatusItem.h"
#include "views/ColumnPane.h"
#include "views/FileListView.h"
#include "views/FolderListing.h"
#include "views/IconGridView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kItems = 10'000;
constexpr int kRepetitions = 7;

QTemporaryDir *root = nullptr;

/// One of two folders of the same mix: the measurements alternate between
/// them, so that every showing lists its folder afresh.
QUrl folder(int which)
{
    static std::map<int, QUrl> folders;
    if (auto found = folders.find(which); found != folders.end())
        return found->second;
    const QString path = root->filePath(QStringLiteral("folder%1").arg(which));
    bench::makeFolder(path, kItems, which);
    const QUrl url = QUrl::fromLocalFile(path + u'/');
    // The file system's first look at the folder is no part of any run.
    benchmark::DoNotOptimize(DirectoryLoader::load(url, QString(), SortKey::name, true));
    folders.emplace(which, url);
    return url;
}

void settle()
{
    platform::BackgroundWork::waitForDone();
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

/// Notes the first paint of a widget after it is armed.
class PaintWatch : public QObject
{
public:
    void arm(QWidget *widget)
    {
        if (m_widget != widget) {
            if (m_widget)
                m_widget->removeEventFilter(this);
            m_widget = widget;
            m_widget->installEventFilter(this);
        }
        m_painted = false;
    }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_painted{ false };
};

/// The application as the launch leaves it, with the panel's browser in the
/// view mode asked for.
struct Application
{
    Application()
    {
        ShellServices services = ShellServices::standard();
        delegate = std::make_unique<AppDelegate>(services);
        delegate->applicationDidFinishLaunching();
        settle();
    }

    platform::FakeStatusBar tray;
    platform::FakeGlobalHotKeys hotKeys;
    std::unique_ptr<AppDelegate> delegate;
};

Application &application()
{
    static Application *made = new Application;
    return *made;
}

void load(benchmark::State &state)
{
    int which = 0;
    folder(0);
    folder(1);
    for (auto _ : state) {
        auto entries = DirectoryLoader::load(folder(which), QString(), SortKey::name, true);
        if (entries.size() != kItems)
            state.SkipWithError("wrong item count");
        state.PauseTiming();
        entries = {};
        which = 1 - which;
        state.ResumeTiming();
    }
}

/// The widget whose paint shows the folder's items in the view mode.
QWidget *itemsView(QWidget &panel, ViewMode mode)
{
    switch (ViewMode::Value(mode)) {
    case ViewMode::list:
        return panel.findChild<FileListView *>();
    case ViewMode::icons:
        return panel.findChild<IconGridView *>();
    case ViewMode::columns:
        return panel.findChild<ColumnPane *>();
    }
    return nullptr;
}

void shortcutToPainted(benchmark::State &state, ViewMode mode)
{
    Application &app = application();
    BrowserState &browser = BrowserState::shared();
    browser.setViewMode(mode);
    int which = 0;
    browser.navigate(folder(1));
    settle();
    PaintWatch watch;
    quint64 listings = 0;
    quint64 shows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (app.delegate->panel()->isVisible())
            app.delegate->toggleFromHotkey();
        browser.navigate(folder(which));
        settle();
        QWidget *items = itemsView(*app.delegate->panel(), mode);
        if (!items) {
            state.SkipWithError("no items view in the panel");
            break;
        }
        watch.arm(static_cast<QAbstractScrollArea *>(items)->viewport());
        const quint64 listed = FolderListing::totalListings();
        state.ResumeTiming();

        app.delegate->toggleFromHotkey();
        while (!watch.painted()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }

        state.PauseTiming();
        if (FolderListing::totalListings() == listed)
            state.SkipWithError("the folder was not listed");
        listings += FolderListing::totalListings() - listed;
        ++shows;
        which = 1 - which;
        state.ResumeTiming();
    }
    state.counters["listingsPerShow"] = shows ? double(listings) / double(shows) : 0;
}

class RatioReporter : public bench::MedianReporter
{
public:
    void printRatios() const
    {
        std::printf("\nRatios of the medians:\n");
        const double base = medians.count("load") ? medians.at("load") : 0;
        for (const auto &[name, median] : medians) {
            if (name == "load" || base <= 0)
                continue;
            const double ratio = median / base;
            std::printf("  %-32s / load  %6.3f  target <= 1.30 %s\n", name.c_str(), ratio,
                        ratio <= 1.3 ? "met" : "NOT MET");
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own, so that the run's settings touch nobody's.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quaddle-shell-bench-XXXXXX"));
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folders(home.filePath(QStringLiteral("folders-XXXXXX")));
    root = &folders;

    const auto configure = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepetitions)
                ->Iterations(3)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
    };
    configure(benchmark::RegisterBenchmark("load", load));
    configure(benchmark::RegisterBenchmark("shortcutToPainted/list", shortcutToPainted,
                                           ViewMode::list));
    configure(benchmark::RegisterBenchmark("shortcutToPainted/icons", shortcutToPainted,
                                           ViewMode::icons));
    configure(benchmark::RegisterBenchmark("shortcutToPainted/columns", shortcutToPainted,
                                           ViewMode::columns));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    root = nullptr;
    return 0;
}
