// platform::runsAsSuperuser on Linux: the effective user is root.

#include "platform/Superuser.h"

#include <unistd.h>

namespace platform {

bool runsAsSuperuser()
{
    return ::geteuid() == 0;
}

} // namespace platform
