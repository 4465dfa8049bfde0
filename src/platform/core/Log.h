#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// Writes one line to the system log (standard error).
void log(const QString &line);

/// Test double: while it lives, log lines are recorded instead of printed.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    const QStringList &lines() const { return m_lines; }
    void record(const QString &line) { m_lines.append(line); }

private:
    QStringList m_lines;
    LogRecorder *m_previous{ nullptr };
};

} // namespace platform
