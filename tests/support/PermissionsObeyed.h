#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// For the life of the object this thread lacks the given capabilities of root: they are dropped from
// its effective set (and raised again after). A process that is not root lacks them anyway.
class CapabilitiesDropped {
public:
    explicit CapabilitiesDropped(unsigned capabilities)
    {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~capabilities;
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
        dropped_ = active_;
    }
    ~CapabilitiesDropped()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    CapabilitiesDropped(const CapabilitiesDropped&) = delete;
    CapabilitiesDropped& operator=(const CapabilitiesDropped&) = delete;

    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
    bool dropped_ = false;
};

// For the life of the object this thread obeys file permissions as any user does: root's
// permission-override capabilities are dropped.
class PermissionsObeyed : public CapabilitiesDropped {
public:
    PermissionsObeyed()
        : CapabilitiesDropped((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER))
    {
    }
};
