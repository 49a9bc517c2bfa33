#pragma once

#include "platform/QuitSignals.h"

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGINT and SIGHUP through a socket pair: the handler only raises a flag and writes a byte,
// and a notifier on the event loop's thread calls onQuit (or deliverPending, seeing the flag, does). One watcher per
// process; it restores the default actions when it stops or goes away.
class LinuxQuitSignals : public QObject, public QuitSignals {
    Q_OBJECT

public:
    LinuxQuitSignals() = default;
    ~LinuxQuitSignals() override;

    bool watch(std::function<void()> onQuit) override;
    void stopWatching() override;
    bool deliverPending() override;
    // Whether a request has arrived that has not reached onQuit yet; safe from any thread.
    static bool pending();

private:
    void arrived();
    // Takes the bytes the handler wrote without waiting; how many there were.
    qsizetype drain();

    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onQuit_;
};

} // namespace platform
