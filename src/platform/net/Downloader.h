#pragma once

#include "core/BackgroundWork.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QObject;
class QThread;

namespace platform {

/// Downloads URLs to temporary files on a thread of its own, where its
/// network manager lives. Redirects are followed, except from https to http.
/// The body goes to the file as it arrives through a small read buffer, so
/// a download's memory stays bounded however fast the server sends and
/// however slowly the file is written.
class Downloader
{
public:
    struct Download
    {
        /// The downloaded file. It is removed as soon as the completion
        /// returns, so a caller that keeps it moves it away inside the
        /// completion.
        QString temporaryFile;
        /// The file name the server suggests (Content-Disposition), exactly
        /// as sent: outside input, possibly a path or a name meant to
        /// mislead, which the caller must reduce to a safe name itself.
        std::optional<QString> suggestedFilename;
    };

    /// How much of a body may wait in memory between the network and the
    /// file.
    static constexpr qint64 kReadBufferSize = 64 * 1024;

    /// What a completion hands to the main queue; empty for nothing.
    using MainQueueBlock = std::function<void()>;

    /// Runs on the download thread, once per download, with the file or the
    /// failure. The block it returns runs on a later turn of the main queue,
    /// and only while the download's owner still lives.
    using Completion = std::function<MainQueueBlock(const Result<Download> &outcome)>;

    Downloader();
    /// Abandons downloads still running; their completions do not run.
    ~Downloader();
    Downloader(const Downloader &) = delete;
    Downloader &operator=(const Downloader &) = delete;

    /// The process's downloader, stopped when the application object goes.
    static Downloader &shared();

    /// Starts downloading the URL; returns at once. Any thread. Only http,
    /// https and data URLs are fetched; any other scheme completes with an
    /// error (the network manager would otherwise read local files or the
    /// application's own resources for a link that names them). A response
    /// with an HTTP error status is a failure, not a file.
    void download(const QUrl &url, TaskOwner owner, Completion completion);

    /// Downloads started whose completion has not yet returned. Any thread.
    int pendingCount() const { return m_pending.load(); }

    /// The file name a Content-Disposition header value gives: the RFC 5987
    /// form (filename*=UTF-8''...) when it decodes, else the plain
    /// filename parameter; none when it gives neither.
    static std::optional<QString> filenameFromContentDisposition(const QByteArray &header);

private:
    struct Job
    {
        QUrl url;
        TaskOwner owner;
        Completion completion;
    };

    void start(const Job &job);
    /// Runs the completion, removes the temporary file, and hands what the
    /// completion returned to the main queue.
    void finish(const Job &job, const Result<Download> &outcome, QFile *file = nullptr);

    QThread *m_thread{ nullptr };
    /// Lives on m_thread; every piece of download work runs in its context.
    QObject *m_context{ nullptr };
    /// Created and destroyed on m_thread.
    QNetworkAccessManager *m_manager{ nullptr };
    std::atomic<int> m_pending{ 0 };
};

} // namespace platform
