#pragma once

#include <QByteArray>

namespace platform {

// The lock a writer of the preferences makes beside them, <file>.lock, in the way of QLockFile: it
// makes the file, then locks it with flock(), then writes its owner, and removes it when done. One
// that a crash left behind would stop every later save.
enum class LockState {
    Absent,          // nothing there
    NotARegularFile, // something else there, which no writer made: left alone
    InUse,           // someone holds it, or it may be one being made: to be waited for
    Removed,         // it was stale and is gone, or it changed meanwhile: to be looked at again
    RemoveFailed,    // stale, but could not be removed (error says why)
};

// Looks at the lock and removes it when it is stale: a regular file that nobody holds locked and that
// is older than graceMs (a younger one may be one being made and is never taken away).
LockState settleLock(const QByteArray& path, int graceMs, int* error);

// A lock this process made and holds while it writes; removed again when let go.
class SettingsLock {
public:
    SettingsLock() = default;
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock() { release(); }

    // 0 when made and held; EEXIST when another was made meanwhile; otherwise the error of the step
    // that failed (nothing is left behind then).
    int make(const QByteArray& path);
    void release();

private:
    QByteArray path_;
    int fd_ = -1;
};

} // namespace platform
