#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

/// A modal alert: a message, an informative text and buttons, run at once.
struct Alert
{
    enum class Style { Warning, Informational, Critical };

    Style style{ Style::Warning };
    QString message;
    QString informativeText;
    QStringList buttons{ QStringLiteral("OK") };

    /// Shows the alert modally and returns the index of the button chosen
    /// (0 for the first).
    int run() const;
};

/// Test double: while it lives, alerts are recorded and answered with the
/// chosen button instead of shown.
class AlertRecorder
{
public:
    explicit AlertRecorder(int answer = 0);
    ~AlertRecorder();
    AlertRecorder(const AlertRecorder &) = delete;
    AlertRecorder &operator=(const AlertRecorder &) = delete;

    const std::vector<Alert> &alerts() const { return m_alerts; }
    void setAnswer(int answer) { m_answer = answer; }
    int record(const Alert &alert);

private:
    std::vector<Alert> m_alerts;
    int m_answer{ 0 };
    AlertRecorder *m_previous{ nullptr };
};

} // namespace platform
