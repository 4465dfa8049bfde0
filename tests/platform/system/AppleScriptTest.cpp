/*
 * Checks both directions between a shell command and the one script form that asks for
 * administrator rights, and then what executing such a script does. The first tests build scripts
 * and read the command back, or expect nullopt for a script of another form. The later ones
 * declare a FakeProcess before calling execute, then look at the requests it recorded or choose
 * its answer with a handler. What execute returns is thus checked against a chosen exit status,
 * crash, standard error text or failure to start.
 */
#include "system/AppleScript.h"
#include "testing/FakeProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::AppleScript;
using platform::FakeProcess;
using platform::Process;

namespace {

TEST(AppleScript, TheScriptOfACommandReadsBackExactlyThatCommand)
{
    // These commands hold the characters that a quoted literal has to escape or carry unchanged:
    // both kinds of quotes, backslashes, a line break, a tab, shell expansions and letters outside
    // ASCII.
    const QString commands[]{
        QStringLiteral("mkdir -p /usr/local/bin && ln -sf '/opt/Quaddle/quaddle' "
                       "'/usr/local/bin/quaddle'"),
        QStringLiteral("ln -sf '/home/o'\\''neil/Apps/quaddle' '/usr/local/bin/quaddle'"),
        QStringLiteral("echo \"quoted\" \\\"escaped\\\" \\\\ back\\slash"),
        QStringLiteral("printf 'a\nb\tc' $HOME `id -u`"),
        QStringLiteral("touch '/tmp/naïve ☃'"),
    };
    for (const QString &command : commands) {
        const QString script = AppleScript::administratorShellScript(command);
        EXPECT_TRUE(script.startsWith(QStringLiteral("do shell script \"")));
        EXPECT_TRUE(script.endsWith(QStringLiteral("\" with administrator privileges")));
        // The prefix and suffix would match even if a quote inside were left bare; reading back
        // the same command shows that the escaping loses nothing.
        EXPECT_EQ(AppleScript::administratorShellCommand(script), command) << script.toStdString();
    }
}

TEST(AppleScript, EscapesBackslashesBeforeQuotes)
{
    // The input is a, backslash, quote, b. The backslash is doubled and the quote gains one of its
    // own, so three backslashes stand before the quote. With quotes escaped first, the added
    // backslash would be doubled too, and the quote would end the literal early.
    EXPECT_EQ(AppleScript::stringLiteral(QStringLiteral(R"(a\"b)")), QStringLiteral(R"("a\\\"b")"));
    EXPECT_EQ(AppleScript::administratorShellCommand(QStringLiteral(
                      R"(do shell script "tab\there\nline" with administrator privileges)")),
              QStringLiteral("tab\there\nline"));
}

TEST(AppleScript, EveryOtherScriptIsNotTheOneForm)
{
    // Near misses of the accepted form: no privileges clause, another statement, no quotes, an
    // unclosed literal, two joined literals, an unknown escape, a closing quote that is itself
    // escaped, and text before the form.
    const QString scripts[]{
        QStringLiteral(R"(do shell script "ls")"),
        QStringLiteral(R"(display dialog "hello")"),
        QStringLiteral(R"(do shell script ls with administrator privileges)"),
        QStringLiteral(R"(do shell script "ls with administrator privileges)"),
        QStringLiteral(R"(do shell script "ls" & "rm" with administrator privileges)"),
        QStringLiteral(R"(do shell script "a\qb" with administrator privileges)"),
        QStringLiteral(R"(do shell script "a\" with administrator privileges)"),
        QStringLiteral(
                R"(tell app "Finder" to do shell script "ls" with administrator privileges)"),
    };
    for (const QString &script : scripts)
        EXPECT_EQ(AppleScript::administratorShellCommand(script), std::nullopt)
                << script.toStdString();
}

TEST(AppleScript, RunsTheCommandAsOneArgumentOfTheShellThroughTheAuthorizationHelper)
{
    FakeProcess process;
    const QString command = QStringLiteral("rm -f '/usr/local/bin/quaddle'; echo \"done\"");
    ASSERT_TRUE(AppleScript(AppleScript::administratorShellScript(command)).execute());
    ASSERT_EQ(process.requests().size(), 1u);
    // The whole command is a single argument after -c, so its quotes and semicolon are left for
    // that shell to parse. The final true asks for the standard error, from which failure messages
    // are taken.
    const Process::Request expected{ QStringLiteral("pkexec"),
                                     { QStringLiteral("/bin/sh"), QStringLiteral("-c"), command },
                                     true };
    EXPECT_EQ(process.requests().front(), expected);
}

struct OutcomeCase
{
    const char *name;
    Process::Termination termination;
    const char *error; // none for success
};

TEST(AppleScript, SucceedsOnExitStatusZeroOnlyAndTellsWhatTheHelperSaid)
{
    // Output on standard error does not turn status 0 into a failure. For other statuses that text
    // becomes the error without its final line break, and a fixed message with the status replaces
    // it when it is empty.
    const OutcomeCase cases[]{
        { "success", { 0, false, {} }, nullptr },
        { "success with chatter", { 0, false, "warning: something\n" }, nullptr },
        { "dismissed dialog",
          { 126, false, "Error executing command as another user: Request dismissed\n" },
          "Error executing command as another user: Request dismissed" },
        { "command failed",
          { 1, false, "ln: /usr/local/bin/quaddle: Permission denied\n" },
          "ln: /usr/local/bin/quaddle: Permission denied" },
        { "silent failure", { 4, false, {} }, "The administrator command failed (exit status 4)." },
        { "crash", { -1, true, {} }, "The administrator command ended abnormally." },
    };
    for (const OutcomeCase &test : cases) {
        FakeProcess process;
        // Capturing the case by reference works because the fake process ends with the same turn
        // of the loop.
        process.setHandler([&](const Process::Request &) { return test.termination; });
        const platform::Status ran
                = AppleScript(AppleScript::administratorShellScript(QStringLiteral("true")))
                          .execute();
        EXPECT_EQ(ran.ok(), test.error == nullptr) << test.name;
        if (test.error) {
            EXPECT_EQ(ran.error(), QString::fromUtf8(test.error)) << test.name;
        }
    }
}

TEST(AppleScript, AnotherScriptOrAMissingHelperFailsWithoutRunningAnything)
{
    FakeProcess process;
    EXPECT_FALSE(AppleScript(QStringLiteral(R"(display dialog "hi")")).execute());
    EXPECT_TRUE(process.requests().empty());

    // With no pkexec on the path, the helper cannot start.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    process.setHandler([](const Process::Request &) -> platform::Result<Process::Termination> {
        return platform::fail(QStringLiteral("Couldn't start pkexec: No such file"));
    });
    const platform::Status ran
            = AppleScript(AppleScript::administratorShellScript(QStringLiteral("true"))).execute();
    // Restored before the assertions, since a failing ASSERT returns at once and would leave later
    // tests with the empty path.
    qputenv("PATH", path);
    ASSERT_FALSE(ran);
    // The handler's own text is not what comes back: with the helper absent from the path, the
    // error says what has to be installed.
    EXPECT_EQ(ran.error(),
              QStringLiteral("Administrator rights need pkexec, which isn't installed."));
}

} // namespace
