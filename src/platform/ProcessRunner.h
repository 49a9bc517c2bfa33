#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

struct ProcessResult {
    bool started = false;  // false when the program could not be started at all
    bool timedOut = false; // killed after the time-out
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a program with an argument list and waits for it. Never through a shell.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
};

} // namespace platform
