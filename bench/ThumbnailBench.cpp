// Making one icon-grid thumbnail of a large photo: the generator's scaled
// decode, against decoding the whole image and scaling it afterwards.
#include "images/ThumbnailGenerator.h"
#include "testing/ManualClock.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString g_photo;

void BM_GeneratorThumbnail(benchmark::State &state)
{
    platform::ManualClock clock;
    const auto url = QUrl::fromLocalFile(g_photo);
    for (auto _ : state) {
        // Captured by reference in the callback, so the wait below has to finish before this
        // iteration's flag goes out of scope.
        bool done = false;
        // 64 points at scale 2.0 make 128 pixels, the same box the full decode is scaled into.
        platform::ThumbnailGenerator::shared().generateBestRepresentation(
                { url, QSizeF(64, 64), 2.0 }, [&](const std::optional<QImage> &image) {
                    benchmark::DoNotOptimize(image);
                    done = true;
                });
        // The result arrives through the callback; without this wait only the request would be
        // timed.
        clock.runUntil([&] { return done; });
    }
}
BENCHMARK(BM_GeneratorThumbnail)->Unit(benchmark::kMillisecond);

void BM_FullDecodeThenScale(benchmark::State &state)
{
    for (auto _ : state) {
        // All 4000 x 3000 pixels are decoded first. Keeping the aspect ratio, the width sets the
        // factor, 128 / 4000 = 0.032, and the height becomes 3000 x 0.032 = 96.
        auto image = QImageReader(g_photo).read().scaled(128, 128, Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_FullDecodeThenScale)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // The freedesktop cache must not answer for the photo.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    g_photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage photo(4000, 3000, QImage::Format_RGB32);
    // Varied pixels instead of one flat colour: x = 300, y = 2 gives red 44, green 2 and blue 600
    // % 256 = 88.
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    if (!photo.save(g_photo, "jpg", 90))
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
