/*
 * Shows whether the command-line tool is linked at a given path, and makes or removes that link.
 * The state is worked out from the file system by refreshStatus, and setStatus turns it into icon,
 * text and button; the button's one action then depends on the state last found. Installing and
 * uninstalling build a shell command, run it as the user and, if that fails, again as
 * administrator, then look at the file system again instead of relying on the command's result.
 */
#include "CLIInstallRow.h"

#include "SymbolImage.h"
#include "WindowColors.h"
#include "system/AppleScript.h"
#include "system/Process.h"
#include "windows/Fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor green(52, 199, 89);
const QColor orange(255, 149, 0);
const QColor red(255, 59, 48);
constexpr int kSymbolSize = 14;

/// Whether something is at the path, a link to nothing included.
bool somethingAt(const QString &path)
{
    // exists() follows a link and is false when its target is gone, so a dangling link is found by
    // the second test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::optional<QString> CLIInstallRow::bundledBinaryPath()
{
    // The tool is looked for beside the running executable. One that is missing or can't be
    // executed gives none, which leaves the row without anything to install.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/quaddle");
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    return path;
}

CLIInstallRow::CLIInstallRow(QString linkPath, std::optional<QString> bundledBinaryPath,
                             QWidget *parent)
    : QWidget(parent)
    , m_linkPath(std::move(linkPath))
    , m_bundledBinaryPath(std::move(bundledBinaryPath))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    auto *row = new QHBoxLayout;
    m_statusIcon = new QLabel(this);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setTextFormat(Qt::RichText);
    m_actionButton = new QPushButton(this);
    connect(m_actionButton, &QPushButton::clicked, this, &CLIInstallRow::act);
    row->addWidget(m_statusIcon);
    row->addWidget(m_statusLabel);
    row->addStretch(1);
    row->addWidget(m_actionButton);
    layout->addLayout(row);

    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::RichText);
    m_caption->setWordWrap(true);
    m_caption->setFont(platform::Fonts::sized(font(), kCaptionSize));
    m_caption->setStyleSheet(
            QStringLiteral("color: %1;")
                    .arg(WindowColors::secondary(palette()).name(QColor::HexArgb)));
    // The caption is rich text, so the path is escaped; a “<” or “&” in it would otherwise be read
    // as markup.
    m_caption->setText(QStringLiteral("Installs <code>quaddle</code> at %1 so you can run "
                                      "<code>quaddle ~/path</code> from any terminal to open "
                                      "Quaddle there.")
                               .arg(m_linkPath.toHtmlEscaped()));
    layout->addWidget(m_caption);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(platform::Fonts::sized(font(), kCaptionSize));
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    // Gives the labels and the button their first content, and so comes after all of them are
    // made. It is a placeholder state: the file system is read when the row is shown.
    setStatus(Status::notInstalled);
}

void CLIInstallRow::refreshStatus()
{
    // Without a bundled tool there is nothing to compare with, so whatever lies at the link path
    // is reported as not installed.
    if (!m_bundledBinaryPath || !somethingAt(m_linkPath)) {
        setStatus(Status::notInstalled);
        return;
    }
    const QString linked = QFileInfo(m_linkPath).canonicalFilePath();
    const QString tool = QFileInfo(*m_bundledBinaryPath).canonicalFilePath();
    // Both paths are resolved through their links and then compared. A dangling link resolves to
    // an empty path, as a vanished tool does; the test for empty keeps two such from passing as
    // equal.
    setStatus(!linked.isEmpty() && linked == tool ? Status::installed : Status::installedStale);
}

// Links the path to the bundled tool, making the parent folder if needed. For
// /usr/local/bin/quaddle the command is mkdir -p '/usr/local/bin' && ln -sfn 'tool'
// '/usr/local/bin/quaddle', with the tool's path in place of tool. The three texts are filled in
// by one arg() call, so a “%1” within a path is not taken for a placeholder.
void CLIInstallRow::install()
{
    if (!m_bundledBinaryPath)
        return;
    setErrorMessage(std::nullopt);
    const QFileInfo link(m_linkPath);
    // ln would make its link inside a folder found at the link path and
    // report success; nothing is written into a folder here.
    if (link.isDir() && !link.isSymLink()) {
        setErrorMessage(QStringLiteral("“%1” is a folder, so the link can't be made there.")
                                .arg(m_linkPath));
        refreshStatus();
        return;
    }
    // -n replaces a link to a folder rather than making the link inside
    // that folder.
    const QString command = QStringLiteral("mkdir -p %1 && ln -sfn %2 %3")
                                    .arg(quoted(link.absolutePath()), quoted(*m_bundledBinaryPath),
                                         quoted(m_linkPath));
    const std::optional<QString> failed = run(command, QStringLiteral("Install failed."));
    // The state is read again after success and failure alike. A command that reported success but
    // left a link leading elsewhere gets a message of its own below.
    refreshStatus();
    if (failed)
        setErrorMessage(failed);
    else if (m_status != Status::installed)
        setErrorMessage(QStringLiteral("Install failed: “%1” doesn't lead to Quaddle's tool.")
                                .arg(m_linkPath));
}

void CLIInstallRow::uninstall()
{
    setErrorMessage(std::nullopt);
    // With -f a link that has already gone is no error, so removing it twice succeeds.
    const std::optional<QString> failed = run(QStringLiteral("rm -f %1").arg(quoted(m_linkPath)),
                                              QStringLiteral("Uninstall failed."));
    refreshStatus();
    if (failed)
        setErrorMessage(failed);
}

// Runs the command as the user first and asks for administrator rights only if that fails. The
// command may thus run twice, the first time perhaps in part, so it has to bear repeating, as
// mkdir -p, ln -sfn and rm -f do. Returns none on success, else the script's error, or the given
// text when that error is empty.
std::optional<QString> CLIInstallRow::run(const QString &command, const QString &failure)
{
    if (runShell(command) == 0)
        return std::nullopt;
    const platform::Status ran
            = platform::AppleScript(platform::AppleScript::administratorShellScript(command))
                      .execute();
    if (ran)
        return std::nullopt;
    return ran.error().isEmpty() ? failure : ran.error();
}

int CLIInstallRow::runShell(const QString &command)
{
    const auto ended = platform::Process::run(
            { QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command }, false });
    // A shell that didn't start or crashed has no usable exit status; -1 keeps it apart from the 0
    // of success.
    if (!ended || ended->crashed)
        return -1;
    return ended->exitStatus;
}

// Makes one shell word of the text. Nothing is special within single quotes but the quote itself,
// so each one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QString CLIInstallRow::quoted(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

void CLIInstallRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A message from an earlier attempt is dropped, and the link is looked at anew, as it may have
    // changed while the row was hidden.
    setErrorMessage(std::nullopt);
    refreshStatus();
}

void CLIInstallRow::setStatus(Status status)
{
    m_status = status;
    QString text;
    QString symbol;
    QColor colour;
    QString action;
    switch (status) {
    case Status::installed:
        text = QStringLiteral("Installed");
        symbol = QStringLiteral("checkmark.circle.fill");
        colour = green;
        action = QStringLiteral("Uninstall");
        break;
    case Status::installedStale:
        text = QStringLiteral("Another <code>quaddle</code> is on your PATH");
        symbol = QStringLiteral("exclamationmark.triangle.fill");
        colour = orange;
        action = QStringLiteral("Replace");
        break;
    case Status::notInstalled:
        text = QStringLiteral("Not installed");
        symbol = QStringLiteral("terminal");
        colour = WindowColors::secondary(palette());
        action = QStringLiteral("Install…");
        break;
    }
    m_statusLabel->setText(text);
    m_statusIcon->setPixmap(SymbolImage::pixmap(symbol, kSymbolSize, colour, devicePixelRatioF()));
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    m_actionButton->setText(action);
    // Only the not installed state can lack a bundled tool, as refreshStatus reports the other two
    // just when there is one. The button is then disabled, since install() would return at once.
    m_actionButton->setEnabled(status != Status::notInstalled || m_bundledBinaryPath.has_value());
}

void CLIInstallRow::setErrorMessage(const std::optional<QString> &message)
{
    m_errorMessage = message;
    m_errorLabel->setText(message.value_or(QString()));
    m_errorLabel->setVisible(message.has_value());
}

void CLIInstallRow::act()
{
    // Install and Replace share one path, because the link command also replaces a link that is
    // already there.
    if (m_status == Status::installed)
        uninstall();
    else
        install();
}
