#pragma once

namespace platform {

// What the application object offers the modules below it.
class AppControl {
public:
    virtual ~AppControl() = default;
    // Asks the application to quit with this exit code. May throw when the request fails.
    virtual void requestQuit(int exitCode) = 0;
    // Makes the own process the frontmost application.
    virtual void bringToFront() = 0;
};

} // namespace platform
