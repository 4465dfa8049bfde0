#pragma once

#include "core/Log.h"
#include "core/ScopedOverride.h"

#include <QStringList>

namespace platform {

/// Test double: while it lives, log lines are recorded instead of printed.
class LogRecorder final : public LogOverride
{
public:
    const QStringList &lines() const { return m_lines; }
    void log(const QString &line) override { m_lines.append(line); }

private:
    QStringList m_lines;
    ScopedOverride<LogOverride> m_override{ this };
};

} // namespace platform
