/*
 * Tests how Downloader reads a file name from a Content-Disposition header, and how it runs
 * downloads from a local HTTP server. Completions run on the downloader's own thread, so start()
 * has them copy what they see into an Outcome guarded by a mutex. The tests read it after
 * waitFor() has seen the pending count drop to zero. A completion may also return a block, which
 * runs on the main queue provided that the owner passed to download() is still alive. The last
 * test holds that shared thread up to see how much data piles up in memory.
 */
#include "net/Downloader.h"
#include "LocalHttpServer.h"
#include "TestDir.h"
#include "core/MainQueue.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

#include <mutex>

using platform::Downloader;
using platform::ManualClock;

namespace {

struct DispositionCase
{
    const char *header;
    // Empty when the header suggests no name, which includes a filename that is present but blank.
    std::optional<QString> name;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter; otherwise it would
// print the struct's raw bytes.
void PrintTo(const DispositionCase &row, std::ostream *os)
{
    *os << row.header;
}

class ContentDisposition : public testing::TestWithParam<DispositionCase>
{};

TEST_P(ContentDisposition, GivesTheSuggestedName)
{
    EXPECT_EQ(Downloader::filenameFromContentDisposition(GetParam().header), GetParam().name)
            << GetParam().header;
}

// The rows fix the parsing rules. Inside quotes a semicolon belongs to the name and a backslash
// escapes the next character; parameter names ignore case. The extended filename* wins over
// filename even when it comes second, and is decoded in its stated charset: %E9 is é in
// ISO-8859-1. If it cannot be decoded, as with %FF%FE in UTF-8, the plain filename is used. Path
// parts come back unchanged, so a caller must not take the result for a bare file name.
INSTANTIATE_TEST_SUITE_P(
        Headers, ContentDisposition,
        testing::Values(
                DispositionCase{ "attachment; filename=report.pdf", QStringLiteral("report.pdf") },
                DispositionCase{ "attachment; filename=\"my report.pdf\"",
                                 QStringLiteral("my report.pdf") },
                DispositionCase{ "attachment; filename=\"a \\\"quoted\\\" name\"",
                                 QStringLiteral("a \"quoted\" name") },
                DispositionCase{ "attachment; filename=\"semi;colon.txt\"; size=3",
                                 QStringLiteral("semi;colon.txt") },
                DispositionCase{ "attachment; FileName=upper.txt", QStringLiteral("upper.txt") },
                DispositionCase{ "inline; filename*=UTF-8''gr%C3%BC%C3%9Fe.txt",
                                 QStringLiteral("grüße.txt") },
                DispositionCase{ "attachment; filename=\"fallback.txt\"; "
                                 "filename*=utf-8'en'%E2%82%AC%20rates.txt",
                                 QStringLiteral("€ rates.txt") },
                DispositionCase{ "attachment; filename*=iso-8859-1''caf%E9.txt",
                                 QStringLiteral("café.txt") },
                DispositionCase{ "attachment; filename*=UTF-8''%FF%FE; filename=plain.txt",
                                 QStringLiteral("plain.txt") },
                DispositionCase{ "attachment; filename=\"../../evil\"",
                                 QStringLiteral("../../evil") },
                DispositionCase{ "attachment", std::nullopt },
                DispositionCase{ "attachment; filename=\"\"", std::nullopt },
                DispositionCase{ "", std::nullopt }));

/// Runs one download and keeps what its completion saw, also the temporary
/// file's contents while it still existed.
struct Outcome
{
    // Held by the completion while it writes and by the test while it reads, as the two are on
    // different threads.
    std::mutex mutex;
    bool done{ false };
    // Starts as true so that a completion that never ran cannot pass for one that ran off the main
    // thread.
    bool onMainThread{ true };
    std::optional<QString> temporaryFile;
    std::optional<QString> suggestedFilename;
    QString error;
    QByteArray contents;
    QFileDevice::Permissions permissions;
};

// The completion holds its own reference to the outcome, so the data stays valid whichever side
// lets go first. The application object serves as an owner that outlives the download.
std::shared_ptr<Outcome> start(Downloader &downloader, const QUrl &url)
{
    auto outcome = std::make_shared<Outcome>();
    downloader.download(url, qApp,
                        [outcome](const platform::Result<Downloader::Download> &result)
                                -> Downloader::MainQueueBlock {
                            std::lock_guard lock(outcome->mutex);
                            outcome->onMainThread = platform::MainQueue::isMainThread();
                            outcome->error = result.error();
                            if (result) {
                                outcome->temporaryFile = result->temporaryFile;
                                outcome->suggestedFilename = result->suggestedFilename;
                                // The file has to be read here, since its path leads nowhere once
                                // this callback has returned, unless the callback moves it.
                                QFile file(result->temporaryFile);
                                if (file.open(QIODevice::ReadOnly))
                                    outcome->contents = file.readAll();
                                outcome->permissions = file.permissions();
                            }
                            outcome->done = true;
                            // An empty block: there is nothing to run on the main queue
                            // afterwards.
                            return {};
                        });
    return outcome;
}

class DownloaderTest : public testing::Test
{
protected:
    // Waits for all downloads of the given downloader together, so one call is enough after
    // starting several. Gives false if they have not finished when the clock stops waiting.
    bool waitFor(Downloader &downloader)
    {
        return m_clock.runUntil([&] { return downloader.pendingCount() == 0; });
    }

    ManualClock m_clock;
    // A Downloader local to a test is destroyed before the fixture's members, so the server
    // outlives the downloads that talk to it.
    LocalHttpServer m_server;
};

TEST_F(DownloaderTest, DeliversTheBodyAndTheSuggestedNameOnItsOwnThread)
{
    ASSERT_TRUE(m_server.isListening());
    m_server.route(
            "/files/1",
            { 200, { { "Content-Disposition", "attachment; filename=\"r.pdf\"" } }, "%PDF-body" });
    Downloader downloader;
    auto outcome = start(downloader, m_server.url("/files/1"));
    ASSERT_TRUE(waitFor(downloader));

    std::lock_guard lock(outcome->mutex);
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->onMainThread);
    ASSERT_TRUE(outcome->temporaryFile);
    EXPECT_EQ(outcome->contents, QByteArray("%PDF-body"));
    EXPECT_EQ(outcome->suggestedFilename, QStringLiteral("r.pdf"));
    EXPECT_TRUE(outcome->error.isEmpty());
    EXPECT_TRUE(outcome->permissions & QFileDevice::ReadOther)
            << "a saved download is not left private like a temporary file";
    EXPECT_FALSE(QFileInfo::exists(*outcome->temporaryFile))
            << "the temporary file is removed once the completion returns";
}

TEST_F(DownloaderTest, FollowsRedirects)
{
    m_server.route("/old", { 302, { { "Location", m_server.url("/new").toEncoded() } }, {} });
    m_server.route("/new", { 200, {}, "moved here" });
    Downloader downloader;
    auto outcome = start(downloader, m_server.url("/old"));
    ASSERT_TRUE(waitFor(downloader));

    std::lock_guard lock(outcome->mutex);
    EXPECT_EQ(outcome->contents, QByteArray("moved here"));
    // Without a Content-Disposition header no name is suggested; the last part of the URL is not
    // used in its place.
    EXPECT_EQ(outcome->suggestedFilename, std::nullopt);
    // One request for the old address and one for the new.
    EXPECT_EQ(m_server.requestCount(), 2);
}

TEST_F(DownloaderTest, FailuresDeliverNoFile)
{
    m_server.route("/gone", { 404, {}, "<html>not here</html>" });
    m_server.route("/broken", { 500, {}, "oops" });
    // A redirect must not lead a web link to a local file or the
    // application's own resources.
    m_server.route("/to-file", { 302, { { "Location", "file:///etc/hostname" } }, {} });
    m_server.route(
            "/to-qrc",
            { 302, { { "Location", "qrc:/qt-project.org/qmime/freedesktop.org.xml" } }, {} });
    QUrl closedPort = m_server.url("/x");
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // block, which leaves a port number where a connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort.setPort(probe.serverPort());
    }
    Downloader downloader;
    // Three kinds of failure: error statuses that do come with a body, a refused connection, and
    // schemes that are not to be downloaded at all. The completion must still run for each, with
    // an error text and no file.
    const QList<QUrl> urls = {
        m_server.url("/gone"),        m_server.url("/broken"), closedPort,
        QUrl("file:///etc/hostname"), QUrl("qrc:/anything"),   QUrl("mailto:someone@example.com")
    };
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto &url : urls)
        outcomes.push_back(start(downloader, url));
    ASSERT_TRUE(waitFor(downloader));

    // Outcomes were started in the order of the list, so the same index names the URL in a failure
    // message.
    for (size_t i = 0; i < outcomes.size(); ++i) {
        std::lock_guard lock(outcomes[i]->mutex);
        EXPECT_TRUE(outcomes[i]->done) << urls[int(i)].toString().toStdString();
        EXPECT_EQ(outcomes[i]->temporaryFile, std::nullopt)
                << urls[int(i)].toString().toStdString();
        EXPECT_FALSE(outcomes[i]->error.isEmpty());
    }
}

// No route is set up, as the body is the Base64 text within the URL itself.
TEST_F(DownloaderTest, DataURLsAreFetchedWithoutTheNetwork)
{
    Downloader downloader;
    auto outcome = start(downloader, QUrl("data:text/plain;base64,aGVsbG8="));
    ASSERT_TRUE(waitFor(downloader));
    std::lock_guard lock(outcome->mutex);
    EXPECT_EQ(outcome->contents, QByteArray("hello"));
}

TEST_F(DownloaderTest, CompletionCanKeepTheFileByMovingIt)
{
    m_server.route("/keep", { 200, {}, "keep me" });
    TestDir dir;
    const QString kept = dir.path("kept");
    Downloader downloader;
    // Only what still lies at the temporary path is removed after the completion, so a file
    // renamed within it stays. The target path is captured by value because the callback runs on
    // another thread.
    downloader.download(m_server.url("/keep"), qApp,
                        [kept](const platform::Result<Downloader::Download> &result)
                                -> Downloader::MainQueueBlock {
                            if (result)
                                QFile::rename(result->temporaryFile, kept);
                            return {};
                        });
    ASSERT_TRUE(waitFor(downloader));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

TEST_F(DownloaderTest, TheMainQueueGetsTheCompletionsBlockOnlyWhileTheOwnerLives)
{
    m_server.route("/a", { 200, {}, "a" });
    Downloader downloader;
    // Needs no mutex, unlike Outcome: the block that writes it runs on the main thread, which is
    // also where the test reads it.
    struct Run
    {
        bool ranOnMainThread{ false };
        bool ran{ false };
    };
    for (const bool ownerLives : { true, false }) {
        SCOPED_TRACE(ownerLives ? "owner lives" : "owner gone");
        auto owner = std::make_unique<QObject>();
        auto run = std::make_shared<Run>();
        downloader.download(m_server.url("/a"), owner.get(),
                            [run](const platform::Result<Downloader::Download> &)
                                    -> Downloader::MainQueueBlock {
                                return [run] {
                                    run->ran = true;
                                    run->ranOnMainThread = platform::MainQueue::isMainThread();
                                };
                            });
        // The main queue has not been run since the download was started, so the owner is gone
        // before its block could have been called.
        if (!ownerLives)
            owner.reset();
        ASSERT_TRUE(waitFor(downloader));
        // Both kinds of pending work are drained before the check. Otherwise a block that had
        // merely not run yet would look like one that was held back.
        QCoreApplication::processEvents();
        m_clock.runPending();
        EXPECT_EQ(run->ran, ownerLives);
        EXPECT_EQ(run->ranOnMainThread, ownerLives);
    }
}

/// The process's resident set, and its peak since the last reset, in bytes.
struct ResidentSet
{
    // Finds the line that starts with the given name and converts its kB figure to bytes: "VmRSS:
    // 1234 kB" leaves "1234 kB", then 1234, which gives 1263616. The name must include the colon.
    // Returns -1 if the file cannot be opened or has no such line.
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return -1;
    }
    static qint64 current() { return field("VmRSS:"); }
    static qint64 peak() { return field("VmHWM:"); }
    /// Makes the peak start again from the current size.
    static bool resetPeak()
    {
        // Linux sets the peak back to the current resident size when 5 is written here. Where the
        // file cannot be opened the result is false, and the caller leaves out its memory check.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    }
};

TEST_F(DownloaderTest, AFastServerCannotFillMemoryWhileTheFileFallsBehind)
{
    // A body far larger than anything that may wait in memory, sent as fast
    // as the download takes it in.
    constexpr qint64 kBody = qint64(64) * 1024 * 1024 * 1024;
    // Ends the measurement early once this much was taken in; at 512 MiB it is 16 times the bound,
    // so the failure is beyond doubt.
    constexpr qint64 kFault = 512 * 1024 * 1024;
    // The most that may be taken in, and the most the process may grow by, while nothing is
    // written.
    constexpr qint64 kBound = 32 * 1024 * 1024;
    m_server.routeStream("/endless", kBody);
    m_server.route("/small", { 200, {}, "small" });
    Downloader downloader;
    downloader.download(
            m_server.url("/endless"), qApp,
            [](const platform::Result<Downloader::Download> &) -> Downloader::MainQueueBlock {
                return {};
            });
    // Waits until more than 4 MiB went out, so that the large download is well under way before
    // the thread is held up.
    ASSERT_TRUE(m_clock.runUntil([&] { return m_server.streamedBytes() > 4 * 1024 * 1024; }));

    // Downloads share one thread, so a completion that takes its time (a
    // large file moved to another disk) holds up the writing of the other
    // download's body, just as a slow disk does. Meanwhile the server goes
    // on sending for as long as the download's side takes the bytes in.
    QSemaphore stalled;
    // The two semaphores form a handshake: stalled tells the test that the thread is now held, and
    // release lets it go on.
    QSemaphore release;
    downloader.download(
            m_server.url("/small"), qApp,
            [&](const platform::Result<Downloader::Download> &) -> Downloader::MainQueueBlock {
                stalled.release();
                // The wait ends by itself after 60 seconds, so the thread is not held for ever if
                // the test never gets to release it.
                release.tryAcquire(1, 60'000);
                return {};
            });
    ASSERT_TRUE(m_clock.runUntil([&] { return stalled.available() > 0; }));
    // The starting values are taken after the thread has stalled, so that bytes taken in while it
    // was still writing do not count.
    const qint64 sentBefore = m_server.streamedBytes();
    const qint64 residentBefore = ResidentSet::current();
    const bool peakTracked = ResidentSet::resetPeak();

    // Streams for a few seconds, or until far more than the bound went out.
    m_clock.runUntil([&] { return m_server.streamedBytes() - sentBefore > kFault; }, 3000);
    // Reaching the time limit is the good case, which is why the result of the wait is ignored and
    // the amount is judged below.
    const qint64 taken = m_server.streamedBytes() - sentBefore;
    // The peak is used, not the current size, so that memory taken and given back during the wait
    // still shows.
    const qint64 growth = ResidentSet::peak() - residentBefore;
    // Comes after both measurements, as the thread starts writing again from here.
    release.release();

    EXPECT_LT(taken, kBound) << "taken in while nothing was written: " << taken / 1024 << " KiB";
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer keeps freed memory aside, so the resident set
    // says nothing there.)
    if (peakTracked) {
        EXPECT_LT(growth, kBound) << "resident set grew by " << growth / 1024 << " KiB";
    }
#else
    Q_UNUSED(growth);
    Q_UNUSED(peakTracked);
#endif
    std::printf("[   INFO   ] while the file fell behind: %lld KiB taken in, resident set "
                "+%lld KiB\n",
                static_cast<long long>(taken / 1024), static_cast<long long>(growth / 1024));

    // Writing resumes once the thread is free again.
    const qint64 resumedAt = m_server.streamedBytes();
    EXPECT_TRUE(
            m_clock.runUntil([&] { return m_server.streamedBytes() > resumedAt + 2 * kBound; }));
}

} // namespace
