#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace platform {

// Takes flock(LOCK_EX | LOCK_NB) on the regular file at a path, the one way both of our locks (the
// instance lock and the lock beside the preferences) are had. The file is opened without following
// a link, without blocking (a FIFO put there would stop the start) and without being handed to the
// programs we start; the lock counts only when, once held, the file is still the one at the path
// (a file removed or replaced meanwhile locks nothing that anyone else would look at).
struct LockAttempt {
    enum class Outcome {
        Locked,          // fd holds the lock: the caller's to close
        Busy,            // someone else holds it
        CannotOpen,      // error: why open() refused
        NotARegularFile, // what was opened is something else (or could not be looked at)
        NotExpected,     // it is not the file the caller looked at before
        CannotLock,      // error: why flock() refused (EWOULDBLOCK aside)
        Moved,           // held, but no longer at the path
    };
    Outcome outcome = Outcome::CannotOpen;
    int fd = -1;
    int error = 0;
    struct stat status = {}; // of the file that was opened (from NotExpected on)
};

enum class LockCreate { No, Yes };

// create: make the file (mode 0600) when nothing is there. expected: the file the caller saw at the
// path (lstat), which is the only one to be locked; nullptr: whatever regular file is there.
LockAttempt tryLockFile(const QByteArray& path, LockCreate create, const struct stat* expected = nullptr);

} // namespace platform
