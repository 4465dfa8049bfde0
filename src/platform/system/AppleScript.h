#pragma once

#include "core/Result.h"

#include <QString>

#include <optional>

namespace platform {

/// A script in the one form this desktop runs:
///
///     do shell script "<command>" with administrator privileges
///
/// The command runs as the administrator through the desktop's
/// authorization helper, `pkexec /bin/sh -c <command>`, which asks for the
/// password itself. Any other script is refused as one that cannot be
/// compiled.
class AppleScript
{
public:
    /// What runs scripts in place of the authorization helper while one is
    /// installed with ScopedOverride<AppleScript::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual Status execute(const QString &source) = 0;
    };

    explicit AppleScript(QString source)
        : m_source(std::move(source))
    {}

    const QString &source() const { return m_source; }

    /// A script string for the text: in double quotes, with every backslash
    /// doubled and every double quote escaped, so that the script reads back
    /// exactly the text.
    static QString stringLiteral(const QString &text);
    /// The script that runs the shell command as the administrator.
    static QString administratorShellScript(const QString &command);
    /// The shell command of a script of the one form, its string read back
    /// (\\, \", \n, \r and \t); none for any other script.
    static std::optional<QString> administratorShellCommand(const QString &source);

    /// Runs the script and waits, without a time limit, until the command
    /// has ended. Success is the command's exit status 0 and nothing else;
    /// a failure's text is what the helper or the command wrote to its
    /// standard error (a dismissed password dialog among them).
    Status execute() const;

private:
    QString m_source;
};

} // namespace platform
