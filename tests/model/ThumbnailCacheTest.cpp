#include "ThumbnailCache.h"
#include "TestDir.h"
#include "testing/FakeThumbnailGenerator.h"
#include "testing/ManualClock.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using platform::FakeThumbnailGenerator;
using platform::ManualClock;

namespace {

QImage swatch(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ThumbnailCacheTest : public testing::Test
{
protected:
    ManualClock clock;
    FakeThumbnailGenerator generator;
    ThumbnailCache cache;
    const QUrl file{ QStringLiteral("file:///home/me/a.png") };
};

} // namespace

TEST(ThumbnailCacheKey, IsTheAbsoluteStringAndTheTruncatedSize)
{
    const QUrl url(QStringLiteral("file:///Users/me/a.png"));
    EXPECT_EQ(ThumbnailCache::key(url, 64), "file:///Users/me/a.png|64");
    EXPECT_EQ(ThumbnailCache::key(url, 64.9), "file:///Users/me/a.png|64");
    EXPECT_EQ(ThumbnailCache::key(url, 65), "file:///Users/me/a.png|65");
    EXPECT_EQ(ThumbnailCache::key(url, -0.5), "file:///Users/me/a.png|0");
    EXPECT_EQ(ThumbnailCache::key(QUrl::fromLocalFile("/tmp/a b#.png"), 32),
              "file:///tmp/a%20b%23.png|32");
}

TEST_F(ThumbnailCacheTest, ConcurrentLoadsOfOneKeyMakeOneRequestAndCallTheFirstCompletion)
{
    int first = 0;
    int second = 0;
    cache.load(file, 64, [&](const QImage &) { ++first; });
    cache.load(file, 64.9, [&](const QImage &) { ++second; });
    ASSERT_EQ(generator.requests().size(), 1u);
    const auto &request = generator.requests()[0];
    EXPECT_EQ(request.url, file);
    EXPECT_EQ(request.size, QSizeF(64, 64));
    EXPECT_EQ(request.scale, QGuiApplication::primaryScreen()->devicePixelRatio());
    EXPECT_EQ(request.representationTypes, 6);
    EXPECT_FALSE(cache.cached(file, 64));

    generator.answer(0, swatch(Qt::red));
    EXPECT_EQ(first, 0) << "the answer is handed to the main queue first";
    clock.runPending();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "a caller that found the request under way is not called";
    ASSERT_TRUE(cache.cached(file, 64.9));
    EXPECT_EQ(cache.cached(file, 64)->pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ThumbnailCacheTest, CachedThumbnailsAnswerAtOnceAndSizesAreSeparateKeys)
{
    cache.load(file, 64, [](const QImage &) {});
    cache.load(file, 65, [](const QImage &) {});
    ASSERT_EQ(generator.requests().size(), 2u) << "65 is a different key";
    generator.answer(0, swatch(Qt::red));
    generator.answer(1, swatch(Qt::blue));
    clock.runPending();

    std::optional<QColor> answered;
    cache.load(file, 64, [&](const QImage &image) { answered = image.pixelColor(0, 0); });
    EXPECT_EQ(answered, QColor(Qt::red)) << "called before load() returns";
    EXPECT_EQ(generator.requests().size(), 2u);
    EXPECT_EQ(cache.cached(file, 65)->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(cache.cached(QUrl(QStringLiteral("file:///home/me/b.png")), 64));
}

TEST_F(ThumbnailCacheTest, AFailedRequestCallsNothingAndMayBeAskedAgain)
{
    int calls = 0;
    cache.load(file, 64, [&](const QImage &) { ++calls; });
    generator.answer(0, std::nullopt);
    clock.runPending();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(cache.cached(file, 64));

    cache.load(file, 64, [&](const QImage &) { ++calls; });
    ASSERT_EQ(generator.requests().size(), 2u);
    generator.answer(1, swatch(Qt::green));
    clock.runPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(ThumbnailCacheTest, AnAnswerAfterTheCacheIsGoneIsDropped)
{
    int calls = 0;
    {
        ThumbnailCache shortLived;
        shortLived.load(file, 64, [&](const QImage &) { ++calls; });
    }
    generator.answer(0, swatch(Qt::red));
    clock.runPending();
    EXPECT_EQ(calls, 0);
}

TEST(ThumbnailCacheWithRealGenerator, DecodesARealImage)
{
    ManualClock clock;
    TestDir dir;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const auto path = dir.path("picture.png");
    ASSERT_TRUE(picture.save(path));

    ThumbnailCache cache;
    const auto url = QUrl::fromLocalFile(path);
    std::optional<QImage> received;
    cache.load(url, 64, [&](const QImage &image) { received = image; });
    ASSERT_TRUE(clock.runUntil([&] { return received.has_value(); }));

    const auto scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(received->size(), QSize(64 * scale, 48 * scale));
    EXPECT_EQ(received->devicePixelRatio(), scale);
    EXPECT_EQ(received->pixelColor(1, 1), QColor(Qt::darkGreen));
    EXPECT_TRUE(cache.cached(url, 64));
}
