#include "platform/Services.h"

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

} // namespace platform
