// Storing one value in the user defaults, as a drag of the popover's grip
// does on every mouse move, against rewriting the same file with a sync to
// the disk each time. The domain holds what a used installation holds: the
// settings, a dozen favorites as bookmark data, and a full go-to history.
//
// Measure on a disk file system: on tmpfs a sync costs nothing.
#include "settings/UserDefaults.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

QString g_folder;

void fill(platform::UserDefaults &defaults)
{
    (void)defaults.set(QStringLiteral("showMenuBarIcon"), true);
    (void)defaults.set(QStringLiteral("popoverMode"), true);
    (void)defaults.set(QStringLiteral("popoverHeight"), 460.0);
    QVariantList bookmarks;
    for (int i = 0; i < 12; ++i)
        bookmarks.append(QByteArray(700, char('a' + i)));
    (void)defaults.set(QStringLiteral("userFavoriteBookmarks"), bookmarks);
    QStringList history;
    for (int i = 0; i < 50; ++i)
        history.append(QStringLiteral("~/Projects/client-%1/assets").arg(i));
    (void)defaults.set(QStringLiteral("goToPathHistory"), history);
}

// One set per frame of a 60 Hz drag; the clock moves on as the frames do,
// so that whatever the defaults defer to the main queue runs as it would.
void BM_SetPopoverWidth(benchmark::State &state)
{
    platform::ManualClock clock;
    platform::UserDefaults defaults(g_folder + QStringLiteral("/set/defaults.json"));
    fill(defaults);
    int width = 600;
    for (auto _ : state) {
        if (!defaults.setDouble(QStringLiteral("popoverWidth"), width))
            state.SkipWithError("the set failed");
        width = width < 1400 ? width + 1 : 600;
        clock.advance(16ms);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetPopoverWidth)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same document written whole and synced to the disk on every set.
void BM_SyncedRewrite(benchmark::State &state)
{
    platform::UserDefaults source;
    fill(source);
    QJsonObject object;
    for (const QString &key :
         { QStringLiteral("showMenuBarIcon"), QStringLiteral("popoverMode"),
           QStringLiteral("popoverHeight"), QStringLiteral("goToPathHistory") })
        object.insert(key, QJsonValue::fromVariant(source.object(key)));
    QJsonArray bookmarks;
    for (const QVariant &data : source.object(QStringLiteral("userFavoriteBookmarks")).toList())
        bookmarks.append(QJsonObject{
                { QStringLiteral("$data"), QString::fromLatin1(data.toByteArray().toBase64()) } });
    object.insert(QStringLiteral("userFavoriteBookmarks"), bookmarks);
    const QString path = g_folder + QStringLiteral("/synced.json");
    int width = 600;
    for (auto _ : state) {
        object.insert(QStringLiteral("popoverWidth"), width);
        width = width < 1400 ? width + 1 : 600;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("the file could not be opened");
        file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
        if (!file.commit())
            state.SkipWithError("the file could not be written");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyncedRewrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_folder = dir.path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
