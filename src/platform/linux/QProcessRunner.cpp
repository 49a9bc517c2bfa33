/*
 * Runs a program to its end with standard input from the null device, allowing 30 seconds to start
 * and timeoutMs to finish (negative: no limit).
 */
#include "platform/linux/QProcessRunner.h"

#include <QProcess>

namespace platform {

ProcessResult QProcessRunner::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        return result;
    result.started = true;

    if (!process.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        // A finish wait that fails while the process still runs is a timeout: the process is
        // killed and waited for, and its exit code is not taken.
        result.timedOut = process.state() != QProcess::NotRunning;
        if (result.timedOut) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace platform
