/*
 * Runs one program synchronously, or hands the request to an installed override before any process
 * is created.
 */
#include "system/Process.h"

#include "core/ScopedOverride.h"

#include <QProcess>

namespace platform {

Result<Process::Termination> Process::run(const Request &request)
{
    if (auto *stand = OverrideSlot<Override>::current())
        return stand->run(request);

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!request.captureStandardError)
        process.setStandardErrorFile(QProcess::nullDevice());
    process.start(request.program, request.arguments);
    // The -1 turns off the time limit, here and in the wait for the end.
    if (!process.waitForStarted(-1))
        return fail(QStringLiteral("Couldn't start %1: %2")
                            .arg(request.program, process.errorString()));
    process.waitForFinished(-1);
    Termination termination;
    termination.crashed = process.exitStatus() == QProcess::CrashExit;
    // An exit code means nothing after a crash, so -1 stands in for it.
    termination.exitStatus = termination.crashed ? -1 : process.exitCode();
    // Read after the end, when the whole output has been collected.
    if (request.captureStandardError)
        termination.standardError = process.readAllStandardError();
    return termination;
}

} // namespace platform
