/*
 * Exercises the shared thumbnail generator on images, freedesktop cache entries, pipes and
 * cancelled requests, and then the fake that takes its place. The fixture makes the asynchronous
 * request look like a plain call: generate() sends it and turns the ManualClock until the
 * completion has stored its answer. Cache tests first write an entry under the folder and name the
 * generator itself reports. The entry is blue and the photo red, so one pixel of the result tells
 * which of them was used.
 */
#include "images/ThumbnailGenerator.h"
#include "TestDir.h"
#include "core/MainQueue.h"
#include "testing/FakeThumbnailGenerator.h"
#include "testing/ManualClock.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using platform::ManualClock;
using platform::ThumbnailGenerator;
using platform::ThumbnailRequest;

namespace {

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// Asks the real generator and waits for its answer on the main queue.
class ThumbnailGeneratorTest : public testing::Test
{
protected:
    // An empty result means that the generator answered without an image; no answer at all fails
    // the wait below instead. The default types also accept an image smaller than asked for, which
    // a test must leave out to insist on full quality.
    std::optional<QImage> generate(const QString &path, qreal size, qreal scale,
                                   int types = ThumbnailRequest::LowQualityThumbnail
                                               | ThumbnailRequest::Thumbnail)
    {
        bool answered = false;
        bool onMainThread = false;
        std::optional<QImage> answer;
        ThumbnailGenerator::shared().generateBestRepresentation(
                { QUrl::fromLocalFile(path), QSizeF(size, size), scale, types },
                [&](const std::optional<QImage> &image) {
                    answer = image;
                    onMainThread = platform::MainQueue::isMainThread();
                    answered = true;
                });
        // Nothing has run the main queue since the request, so an answer seen here would have come
        // from inside the call itself.
        EXPECT_FALSE(answered) << "the answer comes on a later turn";
        EXPECT_TRUE(clock.runUntil([&] { return answered; }));
        EXPECT_TRUE(onMainThread);
        return answer;
    }

    /// Writes a freedesktop cache entry for the file into the given flavour.
    void writeCacheEntry(const QString &flavour, const QString &path, const QImage &thumbnail,
                         const QString &mtime, const QString &uri = {})
    {
        // The file name always follows the real path, even when another URI is passed in. The
        // generator thus finds the entry and has to turn it down by its Thumb::URI text.
        const auto url = QUrl::fromLocalFile(path);
        const auto folder = ThumbnailGenerator::cacheFolder() + '/' + flavour;
        QDir().mkpath(folder);
        // A copy, because the texts are set on the image; the PNG writer stores them as text
        // chunks beside the pixels.
        auto image = thumbnail;
        image.setText(QStringLiteral("Thumb::URI"),
                      uri.isEmpty() ? QString::fromUtf8(url.toEncoded()) : uri);
        image.setText(QStringLiteral("Thumb::MTime"), mtime);
        ASSERT_TRUE(image.save(folder + '/' + ThumbnailGenerator::cacheFileName(url), "png"));
    }

    // Whole seconds since the epoch as decimal digits, the form that Thumb::MTime takes. An entry
    // written with this value counts as fresh until the file is modified in a later second.
    static QString mtimeOf(const QString &path)
    {
        return QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch());
    }

    ManualClock clock;
    TestDir dir;
};

} // namespace

// A literal hash pins the naming scheme, which other programs sharing the cache depend on. The
// tests below build their entry names with cacheFileName() and would not notice if it changed.
TEST_F(ThumbnailGeneratorTest, CacheFileNameIsTheMd5OfTheUri)
{
    EXPECT_EQ(ThumbnailGenerator::cacheFileName(QUrl("file:///home/jens/photos/me.png")),
              "c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(ThumbnailGenerator::cacheFolder(),
              qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails"));
}

TEST_F(ThumbnailGeneratorTest, DecodesImagesAtSizeTimesScaleKeepingTheirShape)
{
    const auto wide = dir.path("wide.png");
    ASSERT_TRUE(filled({ 400, 200 }, Qt::red).save(wide));
    const auto tiny = dir.path("tiny.jpg");
    ASSERT_TRUE(filled({ 20, 10 }, Qt::red).save(tiny));

    // 64 at scale 2 gives a box of 128 by 128 pixels. The 400 by 200 image shrinks by 3.125 to fit
    // its width, which makes 128 by 64.
    const auto big = generate(wide, 64, 2.0);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), QSize(128, 64));
    EXPECT_EQ(big->devicePixelRatio(), 2.0);
    EXPECT_EQ(QColor(big->pixel(10, 10)), QColor(Qt::red));

    // 20 by 10 already fits into the 64 by 64 box, so the size stays as it is.
    const auto small = generate(tiny, 64, 1.0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(20, 10)) << "small images are not blown up";
}

TEST_F(ThumbnailGeneratorTest, NonImagesGetNothingUnlessAnIconWillDo)
{
    const auto text = dir.makeFile("notes.txt", "just words");
    EXPECT_FALSE(generate(text, 64, 1.0));
    EXPECT_FALSE(generate(dir.path("missing.png"), 64, 1.0));
    EXPECT_FALSE(generate(dir.path(), 64, 1.0)) << "folders have no thumbnail";
    // With the icon allowed the answer is the theme's icon when it has one;
    // either way it still arrives exactly once on the main queue.
    generate(text, 64, 1.0, ThumbnailRequest::Icon | ThumbnailRequest::Thumbnail);
}

// One cache entry, the request made against it and the expected outcome. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct CacheCase
{
    const char *name;
    // Whether the entry carries the photo's real modification time or an older one.
    bool fresh;
    bool rightUri;
    const char *flavour;
    // Side of the requested square at scale 1, to be held against the entry's longer side of 128.
    qreal size;
    // The expectation: true when the blue entry should be served, false when the red photo should
    // be decoded.
    bool used;
};

class ThumbnailCacheEntry : public ThumbnailGeneratorTest,
                            public testing::WithParamInterface<CacheCase>
{};

TEST_P(ThumbnailCacheEntry, IsUsedOnlyWhenFreshAndLargeEnough)
{
    const auto &param = GetParam();
    const auto photo = dir.path("photo.png");
    ASSERT_TRUE(filled({ 300, 150 }, Qt::red).save(photo));
    // A fixed time in the past, so that the stale value 1600000000 is certain to differ from it.
    dir.setModified("photo.png", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    const auto mtime = param.fresh ? mtimeOf(photo) : QStringLiteral("1600000000");
    writeCacheEntry(param.flavour, photo, filled({ 128, 64 }, Qt::blue), mtime,
                    param.rightUri ? QString() : QStringLiteral("file:///elsewhere/photo.png"));

    const auto image = generate(photo, param.size, 1.0);

    ASSERT_TRUE(image);
    EXPECT_EQ(QColor(image->pixel(5, 5)), param.used ? QColor(Qt::blue) : QColor(Qt::red));
    // Holds for either source: at 64 the cached 128 by 64 has to be scaled down, and at 200 the
    // photo of 300 by 150 becomes 200 by 100.
    EXPECT_LE(std::max(image->width(), image->height()), int(param.size));
}

// In the last row the entry is fresh, but its 128 pixels fall short of the 200 asked for. The
// photo can still be decoded, so it wins over the smaller entry.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailCacheEntry,
                         testing::Values(CacheCase{ "Fresh", true, true, "normal", 64, true },
                                         CacheCase{ "Stale", false, true, "normal", 64, false },
                                         CacheCase{ "OtherFile", true, false, "normal", 64, false },
                                         CacheCase{ "FreshLarge", true, true, "large", 64, true },
                                         CacheCase{ "TooSmallButDecodable", true, true, "normal",
                                                    200, false }),
                         [](const auto &info) { return std::string(info.param.name); });

// The counterpart of the TooSmallButDecodable case: with nothing to decode, the 128 by 100 entry
// is handed out at its own size for a request of 200, but only if low quality is accepted.
TEST_F(ThumbnailGeneratorTest, ASmallerFreshEntryServesFilesThatCannotBeDecoded)
{
    const auto document = dir.makeFile("report.pdf", "%PDF-1.4 not really");
    writeCacheEntry("normal", document, filled({ 128, 100 }, Qt::blue), mtimeOf(document));

    const auto low = generate(document, 200, 1.0);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->size(), QSize(128, 100));
    EXPECT_FALSE(generate(document, 200, 1.0, ThumbnailRequest::Thumbnail))
            << "a smaller image is only a low-quality thumbnail";
}

/// Special files where a thumbnail or a cache entry would be read. Each is
/// opened for writing when the test ends, so that a reader that did wait on
/// it is let go.
class ThumbnailGeneratorSpecialFiles : public ThumbnailGeneratorTest
{
protected:
    // Creates the parent folders too, as the cache's flavour folder may not exist yet, and
    // remembers the path for the destructor.
    QString makeFifo(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        m_fifos << path;
        return path;
    }

    // This body runs before the base fixture's members are destroyed, so the clock and the test
    // folder are still there while blocked readers are let go.
    ~ThumbnailGeneratorSpecialFiles() override
    {
        for (const auto &path : m_fifos) {
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails
            // at once when nobody reads; otherwise the close that follows gives the reader its end
            // of file.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        platform::BackgroundWork::waitForDone(5000);
    }

private:
    QStringList m_fifos;
};

TEST_F(ThumbnailGeneratorSpecialFiles, AreNeverWaitedOn)
{
    // A pipe in place of a photo, and one in place of a cached thumbnail of
    // a photo: neither may keep a worker waiting for a writer.
    const auto pipe = makeFifo(dir.path("pipe.png"));
    EXPECT_FALSE(generate(pipe, 64, 1.0));

    const auto photo = dir.path("photo.png");
    ASSERT_TRUE(filled({ 300, 150 }, Qt::red).save(photo));
    // Sits exactly where the generator looks for the photo's normal-sized entry.
    makeFifo(ThumbnailGenerator::cacheFolder() + "/normal/"
             + ThumbnailGenerator::cacheFileName(QUrl::fromLocalFile(photo)));
    const auto image = generate(photo, 64, 1.0);
    ASSERT_TRUE(image) << "the photo is decoded instead";
    EXPECT_EQ(QColor(image->pixel(5, 5)), QColor(Qt::red));

    // The link itself is not a pipe, so a check that looks at the link rather than its target
    // would miss this.
    ASSERT_TRUE(QFile::link(pipe, dir.path("link.png")));
    EXPECT_FALSE(generate(dir.path("link.png"), 64, 1.0)) << "a link is followed to the pipe";
}

TEST_F(ThumbnailGeneratorTest, ACancelledRequestNeverAnswers)
{
    const auto photo = dir.path("photo.png");
    ASSERT_TRUE(filled({ 300, 150 }, Qt::red).save(photo));
    int cancelledCalls = 0;
    auto token = ThumbnailGenerator::shared().generateBestRepresentation(
            { QUrl::fromLocalFile(photo), QSizeF(64, 64), 1.0 },
            [&](const std::optional<QImage> &) { ++cancelledCalls; });
    // Cancelled before the main queue has had a turn, so no answer can have been delivered yet.
    token.cancel();
    // A request made after it is answered; by then the cancelled one would
    // have been too.
    EXPECT_TRUE(generate(photo, 64, 1.0));
    ASSERT_TRUE(platform::BackgroundWork::waitForDone(5000));
    // The condition never holds, so this keeps the queue turning for the whole limit and gives a
    // late answer its chance to arrive.
    clock.runUntil([] { return false; }, 50);
    EXPECT_EQ(cancelledCalls, 0);
}

TEST(FakeThumbnailGenerator, RecordsRequestsAndAnswersOnTheMainQueue)
{
    ManualClock clock;
    platform::FakeThumbnailGenerator fake;
    // Constructing the fake is enough to make shared() return it.
    ASSERT_EQ(&ThumbnailGenerator::shared(), &fake);
    std::optional<QImage> answer;
    int calls = 0;
    ThumbnailGenerator::shared().generateBestRepresentation(
            { QUrl("file:///a.png"), QSizeF(64, 64), 2.0 },
            [&](const std::optional<QImage> &image) {
                answer = image;
                ++calls;
            });
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].url, QUrl("file:///a.png"));

    fake.answer(0, filled({ 4, 4 }, Qt::green));
    // A second answer to the same request must be dropped; otherwise calls would reach 2 and the
    // image would be replaced by nothing.
    fake.answer(0, std::nullopt);
    EXPECT_EQ(calls, 0);
    clock.runPending();
    EXPECT_EQ(calls, 1) << "each request is answered once";
    EXPECT_TRUE(answer);
}
