/*
 * Runs real shell commands through Process::run and checks how their end is reported. A program
 * that started yields a termination with exit status, crash flag and captured standard error,
 * while one that could not start yields an error instead. The tests therefore assert the result
 * before reading its fields.
 */
#include "system/Process.h"

#include <gtest/gtest.h>

using platform::Process;

namespace {

Process::Request shell(const QString &command, bool captureStandardError = false)
{
    return { QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command }, captureStandardError };
}

struct EndCase
{
    const char *command;
    int exitStatus;
    bool crashed;
    bool succeeded;
};

TEST(Process, ReportsHowTheProgramEndedAndOnlyStatusZeroSucceeds)
{
    // In the last case the shell kills itself with a signal, so there is no exit status to report:
    // crashed is set and the status is -1.
    const EndCase cases[]{
        { "exit 0", 0, false, true },
        { "exit 3", 3, false, false },
        { "exit 255", 255, false, false },
        { "kill -KILL $$", -1, true, false },
    };
    for (const EndCase &test : cases) {
        const auto ended = Process::run(shell(QString::fromLatin1(test.command)));
        ASSERT_TRUE(ended) << test.command;
        EXPECT_EQ(ended->exitStatus, test.exitStatus) << test.command;
        EXPECT_EQ(ended->crashed, test.crashed) << test.command;
        EXPECT_EQ(ended->succeeded(), test.succeeded) << test.command;
    }
}

TEST(Process, AProgramThatWritesMoreThanAPipeHoldsStillEnds)
{
    // Far beyond a pipe's buffer on both streams: a pipe that nobody read
    // would stall the program for ever.
    const auto ended = Process::run(
            shell(QStringLiteral("head -c 4000000 /dev/zero; head -c 4000000 /dev/zero >&2")));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->succeeded());
    // Capturing was not asked for, so the 4000000 bytes written there leave nothing behind.
    EXPECT_TRUE(ended->standardError.isEmpty());
}

TEST(Process, KeepsTheStandardErrorWhenAskedAndGivesNoInput)
{
    // cat ends at once on the null device rather than waiting for input.
    const auto ended
            = Process::run(shell(QStringLiteral("cat; echo 'went wrong' >&2; exit 2"), true));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitStatus, 2);
    EXPECT_EQ(ended->standardError, QByteArray("went wrong\n"));
}

TEST(Process, AProgramThatCannotStartIsAFailure)
{
    const auto ended = Process::run({ QStringLiteral("/nonexistent/program"), {}, false });
    ASSERT_FALSE(ended);
    // The error has to name the program, so that the message tells which one was missing.
    EXPECT_TRUE(ended.error().contains(QStringLiteral("/nonexistent/program")));
}

} // namespace
