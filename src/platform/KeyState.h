#pragma once

namespace platform {

// The modifier keys held right now. Command is Ctrl on Linux, Option is Alt.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool commandDown() = 0;
    virtual bool optionDown() = 0;
};

} // namespace platform
