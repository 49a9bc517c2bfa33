/*
 * Points the target's slots at services this set owns, so the set must outlive any use of them.
 */
#include "platform/linux/LinuxServices.h"

namespace platform {

void LinuxServices::install(Services& target)
{
    target.settings = &settings;
    target.alerts = &alerts;
    target.keys = &keys;
    target.processes = &processes;
    target.app = &app;
    target.screens = &screens;
    target.backdrops = &backdrops;
    target.windows = &windows;
}

} // namespace platform
