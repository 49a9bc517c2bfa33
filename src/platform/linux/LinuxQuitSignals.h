#pragma once

#include "platform/QuitSignals.h"

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGINT and SIGHUP through a socket pair: the handler only writes a byte, and a notifier on
// the event loop's thread calls onQuit. One watcher per process; it restores the default actions
// when it stops or goes away.
class LinuxQuitSignals : public QObject, public QuitSignals {
    Q_OBJECT

public:
    LinuxQuitSignals() = default;
    ~LinuxQuitSignals() override;

    bool watch(std::function<void()> onQuit) override;
    void stopWatching() override;

private:
    void arrived();

    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onQuit_;
};

} // namespace platform
