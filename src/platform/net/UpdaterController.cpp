/*
 * Fetches the release feed, compares the version it names with the running one, and tells the user
 * the answer in a dialog. checkForUpdates() passes the feed to the shared downloader, whose
 * completion runs parseFeed() and judge() on the download thread; the block it returns carries the
 * resulting Check to finish() on the main queue. m_checking is set before the download and cleared
 * in finish(), so a second request in between is dropped. The steps on the download thread are
 * static or use copies, and so leave the controller's members alone.
 */
#include "net/UpdaterController.h"

#include "core/MainThread.h"
#include "desktop/Alert.h"
#include "desktop/Beep.h"
#include "desktop/Workspace.h"
#include "net/Downloader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#ifndef QUADDLE_UPDATE_FEED
// Must expand to a string literal, since built() puts it into QStringLiteral; the same holds for
// the version below.
#define QUADDLE_UPDATE_FEED ""
#endif
#ifndef QUADDLE_VERSION
#define QUADDLE_VERSION "0"
#endif

namespace platform {

namespace {

// Shared by the size check and parseFeed(), so an oversized feed and an unreadable one read the
// same to the user.
const QString malformed = QStringLiteral("The release feed isn't in the expected form.");

// Splits a version into its numbers: "v0.10.3" gives 0, 10, 3. A match has at least one part, so
// an empty list can stand for "not a version", and callers test for that.
QList<int> versionParts(const QString &version)
{
    // One to five groups of at most nine digits. The largest, 999999999, fits an int, so toInt()
    // below cannot overflow. A suffix, as in "1.2-beta", makes the whole text no version.
    static const QRegularExpression form(QStringLiteral("^v?(\\d{1,9}(?:\\.\\d{1,9}){0,4})$"));
    const QRegularExpressionMatch match = form.match(version.trimmed());
    if (!match.hasMatch())
        return {};
    QList<int> parts;
    for (const QString &part : match.captured(1).split(QLatin1Char('.')))
        parts.append(part.toInt());
    return parts;
}

QString displayName()
{
    return QStringLiteral("Quaddle");
}

} // namespace

UpdaterController::Configuration UpdaterController::Configuration::built()
{
    return { QUrl(QStringLiteral(QUADDLE_UPDATE_FEED)), QStringLiteral(QUADDLE_VERSION) };
}

UpdaterController::UpdaterController(Configuration configuration, bool startingUpdater,
                                     QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_started(startingUpdater)
{}

void UpdaterController::checkForUpdates()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (m_checking)
        return;
    // Answered directly, without a download: checkFinished is emitted before this call returns,
    // and m_checking is never set.
    if (m_configuration.feed.isEmpty()) {
        finish({ Outcome::notConfigured, std::nullopt, {} });
        return;
    }
    m_checking = true;
    // Copied because the completion runs on another thread and must not read m_configuration
    // there.
    const QString current = m_configuration.currentVersion;
    // The completion captures this only to hand it on to the returned block, which runs only while
    // the owner lives. The completion itself must not use the object.
    Downloader::shared().download(m_configuration.feed, TaskOwner(this),
                                  [this, current](const Result<Downloader::Download> &outcome)
                                          -> Downloader::MainQueueBlock {
                                      // Starts out as failed, so the error branches need to fill
                                      // in only the text.
                                      Check check;
                                      if (!outcome) {
                                          check.error = outcome.error();
                                      } else {
                                          // Read here, on the download's thread, before the
                                          // temporary file goes.
                                          QFile file(outcome->temporaryFile);
                                          // The size is tested before readAll(), so at most
                                          // kMaximumFeedSize bytes are loaded: 65536 pass, 65537
                                          // do not.
                                          if (!file.open(QIODevice::ReadOnly))
                                              check.error = file.errorString();
                                          else if (file.size() > kMaximumFeedSize)
                                              check.error = malformed;
                                          else
                                              check = judge(parseFeed(file.readAll()), current);
                                      }
                                      return [this, check] { finish(check); };
                                  });
}

Result<UpdaterController::Release> UpdaterController::parseFeed(const QByteArray &feed)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(feed, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(malformed);
    const QJsonObject object = document.object();
    // A missing version, or one that isn't a string, becomes an empty string here, which
    // versionParts() rejects like any other malformed text.
    const QString version = object.value(QStringLiteral("version")).toString();
    if (versionParts(version).isEmpty())
        return fail(malformed);
    Release release{ version.trimmed(), std::nullopt };
    // A missing or malformed address only leaves the page unset; the release still counts.
    const QUrl page(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // Only a page on the web is offered: the feed is outside input, and a
    // link to a local file or another scheme would open something else.
    if (page.isValid() && !page.host().isEmpty()
        && (page.scheme() == QStringLiteral("https") || page.scheme() == QStringLiteral("http")))
        release.page = page;
    return release;
}

std::optional<int> UpdaterController::compareVersions(const QString &a, const QString &b)
{
    QList<int> left = versionParts(a);
    QList<int> right = versionParts(b);
    if (left.isEmpty() || right.isEmpty())
        return std::nullopt;
    // The shorter list is filled up with zeros, so "1.2" equals "1.2.0" and is older than "1.2.1".
    // At most one of the two loops runs.
    while (left.size() < right.size())
        left.append(0);
    while (right.size() < left.size())
        right.append(0);
    // The first differing part decides, as a number: "0.10.0" is newer than "0.9.9" because 10 >
    // 9.
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

UpdaterController::Check UpdaterController::judge(const Result<Release> &release,
                                                  const QString &currentVersion)
{
    if (!release)
        return { Outcome::failed, std::nullopt, release.error() };
    const std::optional<int> order = compareVersions(release->version, currentVersion);
    // parseFeed() has already refused a release without a proper version, so it is the running
    // version that failed to parse here.
    if (!order)
        return {
            Outcome::failed, *release,
            QStringLiteral("The running version “%1” can't be compared.").arg(currentVersion)
        };
    // A feed that lags behind counts as up to date: 0.2.0 against a running 0.3.0 gives -1.
    return { *order > 0 ? Outcome::newer : Outcome::upToDate, *release, {} };
}

void UpdaterController::finish(const Check &check)
{
    // Cleared before the signal, so a receiver of checkFinished can already start another check.
    m_checking = false;
    Q_EMIT checkFinished(check);

    Alert alert;
    alert.style = Alert::Style::Informational;
    switch (check.outcome) {
    case Outcome::newer:
        // latest can be dereferenced in this case: judge() alone yields newer, and it sets the
        // release along with it.
        alert.message = QStringLiteral("A new version of %1 is available!").arg(displayName());
        alert.informativeText = QStringLiteral("%1 %2 is now available—you have %3.")
                                        .arg(displayName(), check.latest->version,
                                             m_configuration.currentVersion);
        if (check.latest->page)
            alert.buttons = { QStringLiteral("Show Release"), QStringLiteral("Later") };
        break;
    case Outcome::upToDate:
        alert.message = QStringLiteral("You're up to date!");
        alert.informativeText = QStringLiteral("%1 %2 is currently the newest version available.")
                                        .arg(displayName(), m_configuration.currentVersion);
        break;
    case Outcome::notConfigured:
        alert.message = QStringLiteral("Updates aren't available");
        alert.informativeText = QStringLiteral("This copy of %1 was built without a release "
                                               "feed, so it can't check for newer versions.")
                                        .arg(displayName());
        break;
    case Outcome::failed:
        alert.style = Alert::Style::Warning;
        alert.message = QStringLiteral("Couldn't check for updates");
        alert.informativeText = check.error;
        break;
    }
    // 0 is the index of "Show Release". The outcome and the page are tested again so that a 0 from
    // a dialog without that button opens nothing. The beep tells the user that the page could not
    // be opened.
    const int chosen = alert.run();
    if (check.outcome == Outcome::newer && check.latest->page && chosen == 0
        && !Workspace::open(*check.latest->page))
        beep();
}

} // namespace platform
