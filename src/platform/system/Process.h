#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

/// Runs a program to its end, for the few commands the user waits on.
class Process
{
public:
    struct Request
    {
        QString program;
        QStringList arguments;
        /// Whether the program's standard error is kept for the caller;
        /// otherwise it goes to the null device like its standard output.
        bool captureStandardError{ false };
        bool operator==(const Request &) const = default;
    };

    struct Termination
    {
        int exitStatus{ 0 };
        /// Ended by a signal rather than by exiting.
        bool crashed{ false };
        QByteArray standardError;

        /// Exit status 0, and nothing else, is success.
        bool succeeded() const { return !crashed && exitStatus == 0; }
    };

    /// What runs programs in place of the system while one is installed with
    /// ScopedOverride<Process::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual Result<Termination> run(const Request &request) = 0;
    };

    /// Starts the program and waits, without a time limit, until it ends:
    /// the calling thread is held all that time (a password dialog takes as
    /// long as the user takes). Its output goes to the null device, never to
    /// a pipe that nobody reads, so a talkative program cannot stall. A
    /// failure when the program could not be started.
    static Result<Termination> run(const Request &request);
};

} // namespace platform
