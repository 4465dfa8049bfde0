#pragma once

#include "core/ScopedOverride.h"
#include "system/AppleScript.h"

#include <QStringList>

#include <functional>

namespace platform {

/// Test double: while it lives, scripts are recorded instead of run. The
/// handler gets the administrator command of each script (as the helper
/// would run it) and answers for it; without one, every script fails as a
/// dismissed password dialog does.
class FakeAppleScript final : public AppleScript::Override
{
public:
    using Handler = std::function<Status(const QString &command)>;

    static inline const QString dismissed
            = QStringLiteral("Error executing command as another user: Request dismissed");

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QStringList &sources() const { return m_sources; }
    /// The administrator commands of the scripts run, in order.
    const QStringList &commands() const { return m_commands; }

    Status execute(const QString &source) override
    {
        m_sources.append(source);
        const auto command = AppleScript::administratorShellCommand(source);
        if (!command)
            return fail(QStringLiteral("The script couldn't be compiled."));
        m_commands.append(*command);
        return m_handler ? m_handler(*command) : Status(fail(dismissed));
    }

private:
    Handler m_handler;
    QStringList m_sources;
    QStringList m_commands;
    ScopedOverride<AppleScript::Override> m_override{ this };
};

} // namespace platform
