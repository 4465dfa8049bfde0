#pragma once

#include <QString>

namespace platform {

/// Writes one line to the system log (standard error).
void log(const QString &line);

/// What takes the log's lines in place of standard error while one is
/// installed with ScopedOverride<LogOverride>.
class LogOverride
{
public:
    virtual ~LogOverride() = default;
    virtual void log(const QString &line) = 0;
};

} // namespace platform
