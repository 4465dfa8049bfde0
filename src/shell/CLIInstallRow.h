#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

/// The preferences' row that makes the command-line tool reachable from
/// any terminal: a symbolic link at the link path (/usr/local/bin/quaddle)
/// to the tool built next to the application. It shows whether the link is
/// there and right, installs or replaces it, and removes it, first as the
/// user through /bin/sh and, when that fails, as the administrator.
///
/// An install is done only when the link then leads to the tool: whatever
/// the commands said, the row shows an error otherwise. A folder at the link
/// path is never written into.
class CLIInstallRow : public QWidget
{
    Q_OBJECT

public:
    enum class Status {
        /// The link is there and leads to the tool.
        installed,
        /// Something else is at the link path.
        installedStale,
        notInstalled,
    };

    static constexpr int kSpacing = 6;
    static constexpr qreal kCaptionSize = 11;
    static inline const QString defaultLinkPath = QStringLiteral("/usr/local/bin/quaddle");

    /// The tool next to the application's executable, when it is there.
    static std::optional<QString> bundledBinaryPath();

    explicit CLIInstallRow(QString linkPath = defaultLinkPath,
                           std::optional<QString> bundledBinaryPath
                           = CLIInstallRow::bundledBinaryPath(),
                           QWidget *parent = nullptr);

    Status status() const { return m_status; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const QString &linkPath() const { return m_linkPath; }

    /// Recomputes the status (never the error message).
    void refreshStatus();
    void install();
    void uninstall();

    /// Runs the command with /bin/sh and waits for it; its exit status, or -1
    /// when it could not be run to an end.
    static int runShell(const QString &command);
    /// The text as one word for the shell: in single quotes, each single
    /// quote written as '\''.
    static QString quoted(const QString &text);

    QLabel *statusIcon() const { return m_statusIcon; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QPushButton *actionButton() const { return m_actionButton; }
    QLabel *caption() const { return m_caption; }
    QLabel *errorLabel() const { return m_errorLabel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Runs the command as the user, else as the administrator; the error
    /// message of a failure, none on success.
    std::optional<QString> run(const QString &command, const QString &failure);
    void setStatus(Status status);
    void setErrorMessage(const std::optional<QString> &message);
    void act();

    QString m_linkPath;
    std::optional<QString> m_bundledBinaryPath;
    Status m_status{ Status::notInstalled };
    std::optional<QString> m_errorMessage;

    QLabel *m_statusIcon{ nullptr };
    QLabel *m_statusLabel{ nullptr };
    QPushButton *m_actionButton{ nullptr };
    QLabel *m_caption{ nullptr };
    QLabel *m_errorLabel{ nullptr };
};
