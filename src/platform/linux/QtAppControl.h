#pragma once

#include "platform/AppControl.h"

namespace platform {

// Quitting and coming to the front through Qt. A quit asked for before the event loop runs takes
// effect as soon as it starts.
class QtAppControl : public AppControl {
public:
    void requestQuit(int exitCode) override;
    void bringToFront() override;
};

} // namespace platform
