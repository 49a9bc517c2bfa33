#pragma once

#include "platform/ProcessRunner.h"

namespace platform {

// Runs a program with QProcess from an argument list (never a shell), with no input, and kills it
// when it outlives the time-out. A negative time-out waits for as long as it takes.
class QProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const QString& program, const QStringList& arguments, int timeoutMs) override;
};

} // namespace platform
