/*
 * Drives a ThumbnailCache with a fake generator and a manual clock, so the test decides when a
 * decode ends and when its result is delivered. A load that finds nothing kept leads to an entry
 * in generator.requests(); answer() ends that decode, and callers hear of it once
 * clock.runPending() has run. The index given to answer() follows the order in which decodes
 * started, which can differ from the order of the loads because only maximumDecodes run at once.
 * One test decodes a real file instead, and the last group limits the cache by bytes.
 */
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
using Priority = ThumbnailCache::Priority;

namespace {

// The colour tells which answer a thumbnail came from. At 8 by 8 pixels of 4 bytes each, a swatch
// takes 256 bytes, and the budget tests count on that size.
QImage swatch(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ThumbnailCacheTest : public testing::Test
{
protected:
    static QUrl fileNamed(const QString &name)
    {
        return QUrl::fromLocalFile(QStringLiteral("/home/me/") + name);
    }

    /// Asks for the named file at 64 points, recording the name when it
    /// arrives.
    ThumbnailCache::Request request(const QString &name, Priority priority = Priority::visible)
    {
        // The caller must keep the returned Request: destroying it withdraws the caller, and the
        // name would then not be recorded.
        return cache.load(
                fileNamed(name), 64, ThumbnailCache::defaultScale(), &owner,
                [this, name](const QImage &) { answered << name; }, priority);
    }

    // Lists decodes in the order they started. A load that still waits for a free decode is not in
    // it.
    QStringList requestedNames() const
    {
        QStringList names;
        for (const auto &request : generator.requests())
            names << request.url.fileName();
        return names;
    }

    // The clock and the generator stand before the cache, so they are in place before it is built
    // and are destroyed after it.
    ManualClock clock;
    FakeThumbnailGenerator generator;
    ThumbnailCache cache;
    // Lives as long as the fixture, so callers made by request() are not withdrawn through their
    // owner, only through their Request.
    QObject owner;
    // Gets one entry per call, so two callers of the same file add its name twice.
    QStringList answered;
    // The same URL as fileNamed("a.png"), so loads through either one meet under one key.
    const QUrl file{ QStringLiteral("file:///home/me/a.png") };
};

} // namespace

TEST(ThumbnailCacheKey, IsTheAbsoluteStringAndTheTruncatedSize)
{
    const QUrl url(QStringLiteral("file:///Users/me/a.png"));
    // The size is cut toward zero and not rounded: 64.9 still gives 64, and -0.5 gives 0.
    EXPECT_EQ(ThumbnailCache::key(url, 64), "file:///Users/me/a.png|64");
    EXPECT_EQ(ThumbnailCache::key(url, 64.9), "file:///Users/me/a.png|64");
    EXPECT_EQ(ThumbnailCache::key(url, 65), "file:///Users/me/a.png|65");
    EXPECT_EQ(ThumbnailCache::key(url, -0.5), "file:///Users/me/a.png|0");
    // The key holds the encoded URL, with the space as %20 and the # as %23, so the # is not taken
    // for the start of a fragment.
    EXPECT_EQ(ThumbnailCache::key(QUrl::fromLocalFile("/tmp/a b#.png"), 32),
              "file:///tmp/a%20b%23.png|32");
}

TEST_F(ThumbnailCacheTest, ConcurrentLoadsOfOneKeyMakeOneRequestAndAnswerEveryCaller)
{
    QStringList calls;
    cache.load(file, 64, [&](const QImage &) { calls << "first"; });
    // 64.9 is cut to 64 in the key, so this caller joins the decode already started.
    cache.load(file, 64.9, [&](const QImage &) { calls << "second"; });
    auto third = cache.load(file, 64, ThumbnailCache::defaultScale(), &owner,
                            [&](const QImage &) { calls << "third"; });
    ASSERT_EQ(generator.requests().size(), 1u);
    const auto &request = generator.requests()[0];
    EXPECT_EQ(request.url, file);
    EXPECT_EQ(request.size, QSizeF(64, 64));
    EXPECT_EQ(request.scale, QGuiApplication::primaryScreen()->devicePixelRatio());
    EXPECT_EQ(request.representationTypes, 6);
    EXPECT_FALSE(cache.cached(file, 64));
    EXPECT_TRUE(third.isPending());

    generator.answer(0, swatch(Qt::red));
    EXPECT_TRUE(calls.isEmpty()) << "the answer is handed to the main queue first";
    clock.runPending();
    EXPECT_EQ(calls, QStringList({ "first", "second", "third" }));
    EXPECT_FALSE(third.isPending());
    // Lookups cut the size as loads do, so 64.9 finds what was stored for 64.
    ASSERT_TRUE(cache.cached(file, 64.9));
    EXPECT_EQ(cache.cached(file, 64)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cache.pendingCount(), 0);
}

TEST_F(ThumbnailCacheTest, CachedThumbnailsAnswerAtOnceAndSizesAreSeparateKeys)
{
    cache.load(file, 64, [](const QImage &) {});
    cache.load(file, 65, [](const QImage &) {});
    ASSERT_EQ(generator.requests().size(), 2u) << "65 is a different key";
    generator.answer(0, swatch(Qt::red));
    generator.answer(1, swatch(Qt::blue));
    clock.runPending();

    // Hides the fixture's list of the same name. It is read without running the clock again, so
    // only a call made inside load() can have set it.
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
    // No image means the decode failed. The failure is delivered before the second load, so that
    // load finds neither a kept thumbnail nor a decode in flight and has to start its own.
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
        // The generator belongs to the fixture and outlives this cache, so the decode can still be
        // answered once the cache is destroyed. Running the queue afterwards is what would expose
        // a late call.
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
    // The test does not control when this decode ends, so it runs the clock until the image is
    // there. The assertion keeps the lines below from reading an empty optional.
    ASSERT_TRUE(clock.runUntil([&] { return received.has_value(); }));

    const auto scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    // The 400 by 300 picture is fitted into 64 points a side with its proportions kept: 300 * 64 /
    // 400 = 48. The size counts pixels, so a screen scale of 2 gives 128 by 96.
    EXPECT_EQ(received->size(), QSize(64 * scale, 48 * scale));
    EXPECT_EQ(received->devicePixelRatio(), scale);
    EXPECT_EQ(received->pixelColor(1, 1), QColor(Qt::darkGreen));
    EXPECT_TRUE(cache.cached(url, 64));
}

// Both callers share one decode. Cancelling takes away one caller, and the decode goes on as long
// as another is left.
TEST_F(ThumbnailCacheTest, ACancelledCallerGetsNoLateAnswerWhileTheOthersDo)
{
    auto first = request("a.png");
    auto second = request("a.png");
    ASSERT_EQ(generator.requests().size(), 1u);
    first.cancel();
    EXPECT_FALSE(first.isPending());
    EXPECT_TRUE(second.isPending());
    EXPECT_FALSE(generator.isCancelled(0)) << "someone still waits for it";

    generator.answer(0, swatch(Qt::red));
    clock.runPending();
    // Both callers would record the same name, so it is the single entry that shows one of them
    // was left out.
    EXPECT_EQ(answered, QStringList({ "a.png" })) << "only the second caller";
}

TEST_F(ThumbnailCacheTest, ADecodeWhoseLastCallerCancelledIsCancelled)
{
    {
        auto first = request("a.png");
        // The move hands the caller over to second, so cancelling first below must not touch the
        // decode.
        auto second = std::move(first);
        EXPECT_FALSE(first.isPending()) << "a moved-from request holds nothing";
        first.cancel();
        EXPECT_FALSE(generator.isCancelled(0));
    } // Going out of scope withdraws the caller.
    ASSERT_EQ(generator.requests().size(), 1u);
    EXPECT_TRUE(generator.isCancelled(0));
    EXPECT_EQ(cache.pendingCount(), 0);

    // Asking again starts afresh; the cancelled decode never answers.
    auto again = request("a.png");
    ASSERT_EQ(generator.requests().size(), 2u);
    // Index 0 is the cancelled decode and index 1 the new one for the same file. The late red
    // answer must not be taken for the new request's, which is why the two colours differ.
    generator.answer(0, swatch(Qt::red));
    clock.runPending();
    EXPECT_TRUE(answered.isEmpty());
    generator.answer(1, swatch(Qt::blue));
    clock.runPending();
    EXPECT_EQ(answered, QStringList({ "a.png" }));
    EXPECT_EQ(cache.cached(file, 64)->pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ThumbnailCacheTest, AReusedCellIsNeverHandedTheFormerItemsThumbnail)
{
    ThumbnailCache::Request cell = request("a.png");
    // The right side runs first, so b.png is requested before the assignment withdraws the caller
    // for a.png. For a moment both decodes exist.
    cell = request("b.png");
    EXPECT_TRUE(generator.isCancelled(0));
    // Answered although it was cancelled, to show that a late result is dropped.
    generator.answer(0, swatch(Qt::red));
    generator.answer(1, swatch(Qt::blue));
    clock.runPending();
    EXPECT_EQ(answered, QStringList({ "b.png" }));
}

TEST_F(ThumbnailCacheTest, WaitingRequestsStartVisibleFirstAndTheMostRecentFirst)
{
    // Holds the requests so their callers stay. A temporary Request would withdraw its caller at
    // once.
    std::vector<ThumbnailCache::Request> requests;
    for (const char *name : { "on-screen-1", "on-screen-2", "on-screen-3", "on-screen-4" })
        requests.push_back(request(name));
    // The four loads take up every decode, so those made from here on have to wait.
    ASSERT_EQ(int(generator.requests().size()), ThumbnailCache::maximumDecodes);

    requests.push_back(request("ahead", Priority::background));
    requests.push_back(request("scrolled-past"));
    auto left = request("left-the-view");
    requests.push_back(request("now-visible"));
    requests.push_back(request("newest"));
    // Asked for again, a waiting request moves to the front of its kind.
    requests.push_back(request("now-visible"));
    left.cancel();
    // Four are running and four wait: ahead, scrolled-past, now-visible and newest. The second
    // load of now-visible joined the first, and left-the-view was cancelled.
    EXPECT_EQ(cache.pendingCount(), 8);
    EXPECT_EQ(int(generator.requests().size()), ThumbnailCache::maximumDecodes)
            << "the rest wait for a free decode";

    // The size is read again on each turn, because a delivered answer frees a decode, and the
    // waiting request that takes it adds an entry to the list.
    for (std::size_t index = 0; index < generator.requests().size(); ++index) {
        generator.answer(index, swatch(Qt::red));
        clock.runPending();
    }
    // Skips the four decodes that started at once. Of the rest, now-visible leads because it was
    // asked for last, and ahead comes last because it is in the background, though it was asked
    // for first.
    EXPECT_EQ(requestedNames().mid(ThumbnailCache::maximumDecodes),
              QStringList({ "now-visible", "newest", "scrolled-past", "ahead" }))
            << "a cancelled request is never decoded";
    // Nine callers: the four on screen, two for now-visible, and one each for newest,
    // scrolled-past and ahead.
    EXPECT_EQ(answered.size(), 9);
    EXPECT_EQ(answered.count("now-visible"), 2);
    EXPECT_EQ(cache.pendingCount(), 0);
}

TEST_F(ThumbnailCacheTest, CallersWhoseOwnerIsGoneAreNotDecodedForNorCalled)
{
    std::vector<ThumbnailCache::Request> busy;
    for (const char *name : { "1", "2", "3", "4" })
        busy.push_back(request(name));
    int calls = 0;
    auto cell = std::make_unique<QObject>();
    // Has to wait, since the four loads above hold every decode.
    auto waiting = cache.load(fileNamed("waiting"), 64, 1.0, cell.get(),
                              [&](const QImage &) { ++calls; });
    // Joins the running decode of "1", which takes the same size and scale that request() uses.
    auto running = cache.load(fileNamed("1"), 64, ThumbnailCache::defaultScale(), cell.get(),
                              [&](const QImage &) { ++calls; });
    // Both Requests are still held, so it is the end of the owner alone that must withdraw these
    // callers.
    cell.reset();

    for (std::size_t index = 0; index < 4; ++index)
        generator.answer(index, swatch(Qt::red));
    clock.runPending();
    EXPECT_EQ(calls, 0);
    // The decode of "1" still answers its first caller, whose owner is the fixture's.
    EXPECT_EQ(answered.size(), 4);
    EXPECT_EQ(generator.requests().size(), 4u) << "nobody is left to wait for it";
    EXPECT_EQ(cache.pendingCount(), 0);
    EXPECT_FALSE(waiting.isPending());
}

TEST_F(ThumbnailCacheTest, AnotherScaleIsAnotherThumbnail)
{
    const auto scale = ThumbnailCache::defaultScale();
    auto standard = request("a.png");
    auto doubled = cache.load(file, 64, scale * 2, &owner, [](const QImage &) {});
    ASSERT_EQ(generator.requests().size(), 2u);
    EXPECT_EQ(generator.requests()[1].scale, scale * 2);
    generator.answer(0, swatch(Qt::red));
    generator.answer(1, swatch(Qt::blue));
    clock.runPending();
    // Leaving the scale out finds the thumbnail made at the default scale, the same one that
    // naming that scale finds.
    EXPECT_EQ(cache.cached(file, 64)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cache.cached(file, 64, scale)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cache.cached(file, 64, scale * 2)->pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ThumbnailCacheTest, ACompletionMayAskAndCancelAgain)
{
    ThumbnailCache::Request next;
    ThumbnailCache::Request first;
    // Nothing is kept yet, so this runs from runPending(), after first has been assigned. It
    // starts a load and cancels the request being answered, so the cache has to stand being
    // changed while it calls back.
    first = cache.load(file, 64, ThumbnailCache::defaultScale(), &owner, [&](const QImage &) {
        next = request("b.png");
        first.cancel();
    });
    generator.answer(0, swatch(Qt::red));
    clock.runPending();
    ASSERT_EQ(generator.requests().size(), 2u);
    EXPECT_TRUE(next.isPending());
    generator.answer(1, swatch(Qt::blue));
    clock.runPending();
    EXPECT_EQ(answered, QStringList({ "b.png" }));
}

namespace {

/// A cache with room for four swatches, whose thumbnails the test makes
/// one by one.
class BoundedThumbnailCacheTest : public ThumbnailCacheTest
{
protected:
    // Width times height times the four bytes of a Format_RGB32 pixel: 256.
    static constexpr qint64 swatchBytes = 8 * 8 * 4;

    /// Asks for the named file and answers at once with a swatch.
    void make(const QString &name, const QImage &image = swatch(Qt::red))
    {
        // The number of requests so far is the index the next one will get.
        const auto before = generator.requests().size();
        bounded.load(fileNamed(name), 64, [](const QImage &) {});
        // A kept thumbnail makes no request, so this also fails if the name is still in the cache.
        // A failure leaves make() only, and the calling test goes on.
        ASSERT_EQ(generator.requests().size(), before + 1) << name.toStdString();
        generator.answer(before, image);
        clock.runPending();
    }

    /// The names kept, the most recently used first.
    QStringList kept() const
    {
        QStringList names;
        for (const auto &key : bounded.keptKeys()) {
            EXPECT_TRUE(key.endsWith(QLatin1String("|64"))) << key.toStdString();
            names << QUrl(key.section(QLatin1Char('|'), 0, 0)).fileName();
        }
        return names;
    }

    // Room for 1024 bytes, or four swatches of 256, so a fifth pushes one out. These tests leave
    // the inherited cache idle, and the requests counted come from this one.
    ThumbnailCache bounded{ 4 * swatchBytes };
};

} // namespace

TEST_F(BoundedThumbnailCacheTest, GivesUpTheLeastRecentlyUsedBeyondItsBudget)
{
    EXPECT_EQ(ThumbnailCache().byteBudget(), ThumbnailCache::defaultByteBudget);
    EXPECT_EQ(bounded.byteBudget(), 4 * swatchBytes);
    enum Action { makeIt, drawIt, askForIt };
    // Each step goes on from what the one before left, so rows cannot be moved on their own. For
    // example, drawing a and asking for c turns d, c, b, a into c, a, d, b; making e then gives up
    // b, although a was made earlier.
    const struct
    {
        Action action;
        const char *name;
        QStringList kept;
    } steps[] = {
        { makeIt, "a", { "a" } },
        { makeIt, "b", { "b", "a" } },
        { makeIt, "c", { "c", "b", "a" } },
        { makeIt, "d", { "d", "c", "b", "a" } },
        // A cell drawing what it finds in the cache, and a load answered
        // from it, both count as uses.
        { drawIt, "a", { "a", "d", "c", "b" } },
        { askForIt, "c", { "c", "a", "d", "b" } },
        { makeIt, "e", { "e", "c", "a", "d" } },
        { makeIt, "f", { "f", "e", "c", "a" } },
        // One given up is made again when asked for.
        { makeIt, "b", { "b", "f", "e", "c" } },
        { drawIt, "e", { "e", "b", "f", "c" } },
        { makeIt, "d", { "d", "e", "b", "f" } },
    };
    for (const auto &step : steps) {
        const QString name = QString::fromLatin1(step.name);
        SCOPED_TRACE(name.toStdString() + " " + std::to_string(int(step.action)));
        switch (step.action) {
        case makeIt:
            make(name);
            break;
        case drawIt:
            ASSERT_TRUE(bounded.cached(fileNamed(name), 64));
            break;
        case askForIt: {
            // The clock is not run here, so the flag can be set only if load() answered from the
            // cache.
            bool answeredAtOnce = false;
            bounded.load(fileNamed(name), 64, [&](const QImage &) { answeredAtOnce = true; });
            ASSERT_TRUE(answeredAtOnce);
            break;
        }
        }
        EXPECT_EQ(kept(), step.kept);
        EXPECT_EQ(bounded.cachedBytes(), swatchBytes * step.kept.size());
    }
    // Of the six names used, these two are not kept after the last step.
    for (const char *name : { "a", "c" })
        EXPECT_FALSE(bounded.cached(fileNamed(QString::fromLatin1(name)), 64)) << name;
}

TEST_F(BoundedThumbnailCacheTest, AVisibleCellsImageStaysWhileAGridScrollsPastThousands)
{
    make("visible", swatch(Qt::green));
    // Each turn ends with visible at the front. The next thumbnail moves it to second place, so
    // the one given up is the oldest of those passing.
    for (int index = 0; index < 2000; ++index) {
        make(QStringLiteral("passing-%1").arg(index));
        // The visible cell draws again between the scroll's steps.
        ASSERT_TRUE(bounded.cached(fileNamed("visible"), 64)) << index;
        ASSERT_LE(bounded.cachedBytes(), bounded.byteBudget());
    }
    EXPECT_EQ(bounded.cached(fileNamed("visible"), 64)->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(kept(), QStringList({ "visible", "passing-1999", "passing-1998", "passing-1997" }));
    // One for visible and 2000 for those passing.
    EXPECT_EQ(generator.requests().size(), 2001u) << "nothing kept is made twice";
}

TEST_F(BoundedThumbnailCacheTest, AThumbnailLargerThanTheBudgetStaysOnlyUntilTheNext)
{
    make("a");
    make("b");
    // At 64 * 64 * 4 = 16384 bytes, this is sixteen times the budget.
    QImage large(64, 64, QImage::Format_RGB32);
    large.fill(Qt::blue);
    make("large", large);
    // All older thumbnails are given up, yet the newest is kept even when it alone exceeds the
    // budget.
    EXPECT_EQ(kept(), QStringList{ "large" }) << "its callers draw it next";
    EXPECT_EQ(bounded.cachedBytes(), large.sizeInBytes());
    make("c");
    // With c added, the total is still over the budget, so large goes and c remains.
    EXPECT_EQ(kept(), QStringList{ "c" });
    EXPECT_EQ(bounded.cachedBytes(), swatchBytes);
}
