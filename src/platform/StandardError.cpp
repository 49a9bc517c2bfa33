/*
 * Writes lines to standard error, each prefixed with a speaker name that can be replaced.
 */
#include "platform/StandardError.h"

#include <cstdio>

namespace platform {

namespace {

QByteArray& speaker()
{
    // A function-local static is made on first use, whatever order other statics start in.
    static QByteArray name("vornai");
    return name;
}

} // namespace

void sayOnStandardError(const QString& line)
{
    std::fprintf(stderr, "%s: %s\n", speaker().constData(), line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void setStandardErrorSpeaker(const QByteArray& name)
{
    speaker() = name;
}

} // namespace platform
