#include "platform/Services.h"

#include "platform/TitleBar.h"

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

void requestTitleBar(QWidget* window, TitleButtons buttons)
{
    if (TitleBars* bars = services().titleBars; bars && window)
        bars->request(window, buttons);
}

} // namespace platform
