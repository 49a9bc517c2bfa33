#include "platform/StandardError.h"

#include <cstdio>

namespace platform {

void sayOnStandardError(const QString& line)
{
    std::fprintf(stderr, "vornai: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace platform
