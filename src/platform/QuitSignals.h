#pragma once

#include <functional>

// The requests to end the process that come from outside it (log-out, Ctrl+C in a terminal, kill):
// SIGTERM, SIGINT and SIGHUP on Linux. They are handed to the event loop, never handled inside the
// signal itself.
namespace platform {

class QuitSignals {
public:
    virtual ~QuitSignals() = default;
    // From now on each such request calls onQuit on the event loop's thread. False when they could
    // not be watched; a second call while watching does nothing and answers true.
    virtual bool watch(std::function<void()> onQuit) = 0;
    // Gives them their default action again.
    virtual void stopWatching() = 0;
    // Calls onQuit now for a request that has arrived but not yet reached the event loop, for work
    // that runs long without returning to it; true when there was one. Cheap enough to ask often.
    virtual bool deliverPending() = 0;
};

} // namespace platform
