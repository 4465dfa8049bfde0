#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

/// The software-update component: it reads a release feed, configured when
/// the application is built, and says in a dialog whether a newer version
/// than the running one exists. Without a feed it says that it cannot
/// check. No check runs on its own; each is the user's.
///
/// The feed is a small JSON document naming the newest release and,
/// optionally, the page that offers it:
///
///     { "version": "0.2.0", "url": "https://example.org/quaddle/0.2.0" }
class UpdaterController : public QObject
{
    Q_OBJECT

public:
    /// A feed larger than this is not a release feed.
    static constexpr qint64 kMaximumFeedSize = 64 * 1024;

    struct Configuration
    {
        /// Empty when the build names no feed.
        QUrl feed;
        QString currentVersion;

        /// What the build was configured with (QUADDLE_UPDATE_FEED and the
        /// project's version).
        static Configuration built();
    };

    struct Release
    {
        QString version;
        /// The release's page, when the feed names one on the web.
        std::optional<QUrl> page;
    };

    enum class Outcome { newer, upToDate, notConfigured, failed };

    struct Check
    {
        Outcome outcome{ Outcome::failed };
        /// The feed's release, when it was read.
        std::optional<Release> latest;
        /// Why the check failed.
        QString error;
    };

    explicit UpdaterController(Configuration configuration = Configuration::built(),
                               bool startingUpdater = true, QObject *parent = nullptr);

    const Configuration &configuration() const { return m_configuration; }
    void startUpdater() { m_started = true; }
    bool isStarted() const { return m_started; }

    /// Reads the feed and shows the answer in a dialog; a newer release's
    /// dialog offers its page. A request while a check runs is that check.
    void checkForUpdates();
    bool isChecking() const { return m_checking; }

    /// The release a feed names; a failure for anything that is not a feed.
    static Result<Release> parseFeed(const QByteArray &feed);
    /// -1, 0 or 1 as a is older than, the same as or newer than b; none
    /// when either is not a version ("1.2", "v0.10.3").
    static std::optional<int> compareVersions(const QString &a, const QString &b);

Q_SIGNALS:
    /// A check ended, just before its dialog is shown.
    void checkFinished(const platform::UpdaterController::Check &check);

private:
    void finish(const Check &check);
    static Check judge(const Result<Release> &release, const QString &currentVersion);

    Configuration m_configuration;
    bool m_started{ false };
    bool m_checking{ false };
};

} // namespace platform
