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

    // Set by Globals::AppQuit once a request went through. The run ends only when control returns
    // to the event loop, so work that must not follow a quit checks this. It belongs to the
    // application object: a new one starts a new run.
    bool quitRequested = false;
};

} // namespace platform
