#pragma once

#include "platform/KeyState.h"

namespace platform {

// The modifiers held right now, asked of the window system: Ctrl stands for Command, Alt for Option.
class LinuxKeyState : public KeyState {
public:
    bool commandDown() override;
    bool optionDown() override;
};

} // namespace platform
