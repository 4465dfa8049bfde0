/*
 * Builds, reads back and runs scripts of one fixed form. The two constants frame the quoted
 * command when a script is written and are matched again when it is read, so writer and reader
 * must stay in step. To run a script, its command is first taken out of the source and then passed
 * to Process::run, unless an installed override takes the whole source instead.
 */
#include "system/AppleScript.h"

#include "core/ScopedOverride.h"
#include "system/Process.h"

#include <QStandardPaths>

namespace platform {

namespace {

const QString scriptStart = QStringLiteral("do shell script ");
const QString scriptEnd = QStringLiteral(" with administrator privileges");

} // namespace

QString AppleScript::stringLiteral(const QString &text)
{
    QString escaped = text;
    // Backslashes go first: if quotes were escaped before them, the backslash added for each quote
    // would be doubled as well. The text a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString AppleScript::administratorShellScript(const QString &command)
{
    return scriptStart + stringLiteral(command) + scriptEnd;
}

std::optional<QString> AppleScript::administratorShellCommand(const QString &source)
{
    const QString script = source.trimmed();
    if (!script.startsWith(scriptStart) || !script.endsWith(scriptEnd))
        return std::nullopt;
    const qsizetype literalEnd = script.size() - scriptEnd.size();
    qsizetype i = scriptStart.size();
    // Start and end can match while sharing one space, as in "do shell script with administrator
    // privileges": i is then 16 and literalEnd 15, so the comparison also keeps the index in
    // range.
    if (i >= literalEnd || script.at(i) != QLatin1Char('"'))
        return std::nullopt;
    QString command;
    for (++i; i < literalEnd; ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('"'))
            // The closing quote must be the last character before the end.
            return i == literalEnd - 1 ? std::optional<QString>(command) : std::nullopt;
        if (c != QLatin1Char('\\')) {
            command += c;
            continue;
        }
        // Steps onto the escaped character; a backslash with nothing after it inside the literal
        // is refused.
        if (++i >= literalEnd)
            return std::nullopt;
        switch (script.at(i).unicode()) {
        case '\\':
            command += QLatin1Char('\\');
            break;
        case '"':
            command += QLatin1Char('"');
            break;
        case 'n':
            command += QLatin1Char('\n');
            break;
        case 'r':
            command += QLatin1Char('\r');
            break;
        case 't':
            command += QLatin1Char('\t');
            break;
        // Any other escape refuses the whole script, so no altered command is ever run.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Status AppleScript::execute() const
{
    if (auto *stand = OverrideSlot<Override>::current())
        return stand->execute(m_source);

    const std::optional<QString> command = administratorShellCommand(m_source);
    if (!command)
        return fail(QStringLiteral("The script couldn't be compiled: only “do shell script "
                                   "… with administrator privileges” can be run here."));
    const QString helper = QStringLiteral("pkexec");
    // The command travels as one argument, so it needs no further quoting for the shell. The final
    // true keeps standard error, from which the failure text is taken below.
    const auto ended = Process::run(
            { helper, { QStringLiteral("/bin/sh"), QStringLiteral("-c"), *command }, true });
    if (!ended) {
        // Looked up only after a failed start, to tell a missing helper from other causes.
        if (QStandardPaths::findExecutable(helper).isEmpty())
            return fail(QStringLiteral("Administrator rights need pkexec, which isn't "
                                       "installed."));
        return ended.failure();
    }
    if (ended->succeeded())
        return {};
    const QString said = QString::fromLocal8Bit(ended->standardError).trimmed();
    if (!said.isEmpty())
        return fail(said);
    if (ended->crashed)
        return fail(QStringLiteral("The administrator command ended abnormally."));
    return fail(QStringLiteral("The administrator command failed (exit status %1).")
                        .arg(ended->exitStatus));
}

} // namespace platform
