/*
 * Keeps the process-wide set of services, lets a scoped object swap a set in and back out, and
 * forwards window requests to the installed window system.
 */
#include "platform/Services.h"

#include "platform/WindowSystem.h"

namespace platform {

Services& services()
{
    static Services current;
    return current;
}

ScopedServices::ScopedServices(const Services& replacement) : saved_(services())
{
    services() = replacement;
}

ScopedServices::~ScopedServices()
{
    services() = saved_;
}

void keepOffTaskBar(QWidget* window)
{
    // Does nothing when no window system is installed or no window is given.
    if (WindowSystem* windows = services().windows; windows && window)
        windows->keepOffTaskBar(window);
}

void requestTitleBar(QWidget* window, TitleButtons buttons)
{
    if (WindowSystem* windows = services().windows; windows && window)
        windows->requestTitleBar(window, buttons);
}

} // namespace platform
