#pragma once

#include <QByteArray>
#include <QString>

// The lock that makes one start the running instance: an exclusive lock on a file of this user that
// stays where it is. The file is never removed, so a lock is never stale and none is ever taken
// away: the system lets go of it when its holder unlocks, closes it or dies (and never hands it to
// a program the holder starts). Anything else at the path, which no start made (a folder, a link, a
// FIFO, a socket, a device, a file this user cannot read), is removed at once where that is safe;
// otherwise the lock cannot be used. Nothing here waits.
namespace platform {

class InstanceLock {
public:
    enum class Result { Locked, Busy, Unusable };

    explicit InstanceLock(QByteArray path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Locked: this object holds it (again). Busy: another process, or another object, holds it.
    // Unusable: it cannot be had at all; problem() says why.
    Result tryLock();
    void unlock();
    bool isLocked() const { return fd_ >= 0; }
    QString problem() const { return problem_; }

private:
    bool clearForeign();

    QByteArray path_;
    int fd_ = -1;
    QString problem_;
};

} // namespace platform
