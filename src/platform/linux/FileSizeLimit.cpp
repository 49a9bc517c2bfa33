/*
 * Catches SIGXFSZ with a handler that does nothing, so a write past the file-size limit fails
 * instead of ending the process.
 */
#include "platform/linux/FileSizeLimit.h"

#include <csignal>

namespace platform {

namespace {

extern "C" void onFileSizeLimit(int)
{
}

} // namespace

void failWritesPastTheFileSizeLimit()
{
    struct sigaction action = {};
    action.sa_handler = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace platform
