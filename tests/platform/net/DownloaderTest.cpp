#include "net/Downloader.h"
#include "LocalHttpServer.h"
#include "TestDir.h"
#include "core/MainQueue.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using platform::Downloader;
using platform::ManualClock;

namespace {

struct DispositionCase
{
    const char *header;
    std::optional<QString> name;
};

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
    std::mutex mutex;
    bool done{ false };
    bool onMainThread{ true };
    std::optional<QString> temporaryFile;
    std::optional<QString> suggestedFilename;
    QString error;
    QByteArray contents;
    QFileDevice::Permissions permissions;
};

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
                                QFile file(result->temporaryFile);
                                if (file.open(QIODevice::ReadOnly))
                                    outcome->contents = file.readAll();
                                outcome->permissions = file.permissions();
                            }
                            outcome->done = true;
                            return {};
                        });
    return outcome;
}

class DownloaderTest : public testing::Test
{
protected:
    bool waitFor(Downloader &downloader)
    {
        return m_clock.runUntil([&] { return downloader.pendingCount() == 0; });
    }

    ManualClock m_clock;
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
    EXPECT_EQ(outcome->suggestedFilename, std::nullopt);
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
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort.setPort(probe.serverPort());
    }
    Downloader downloader;
    const QList<QUrl> urls = {
        m_server.url("/gone"),        m_server.url("/broken"), closedPort,
        QUrl("file:///etc/hostname"), QUrl("qrc:/anything"),   QUrl("mailto:someone@example.com")
    };
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto &url : urls)
        outcomes.push_back(start(downloader, url));
    ASSERT_TRUE(waitFor(downloader));

    for (size_t i = 0; i < outcomes.size(); ++i) {
        std::lock_guard lock(outcomes[i]->mutex);
        EXPECT_TRUE(outcomes[i]->done) << urls[int(i)].toString().toStdString();
        EXPECT_EQ(outcomes[i]->temporaryFile, std::nullopt)
                << urls[int(i)].toString().toStdString();
        EXPECT_FALSE(outcomes[i]->error.isEmpty());
    }
}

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

} // namespace
