/*
 * Takes an exclusive, non-blocking flock on the regular file at a path, step by step: open without
 * following a link, check that it is a regular file (and the expected one, if given), lock it,
 * then look at the path again to confirm that the locked file is still there. Any failure closes
 * the descriptor and names its outcome; only Locked hands the descriptor to the caller.
 */
#include "platform/linux/LockFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

LockAttempt tryLockFile(const QByteArray& path, LockCreate create, const struct stat* expected)
{
    using Outcome = LockAttempt::Outcome;
    LockAttempt attempt;
    int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (create == LockCreate::Yes)
        flags |= O_CREAT;
    const int fd = ::open(path.constData(), flags, 0600);
    if (fd < 0) {
        // The outcome stays at its default, CannotOpen.
        attempt.error = errno;
        return attempt;
    }
    const auto give = [&](Outcome outcome, int error = 0) {
        ::close(fd);
        attempt.outcome = outcome;
        attempt.error = error;
        return attempt;
    };
    if (::fstat(fd, &attempt.status) != 0 || !S_ISREG(attempt.status.st_mode))
        return give(Outcome::NotARegularFile);
    if (expected && !sameFile(attempt.status, *expected))
        return give(Outcome::NotExpected);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        return give(error == EWOULDBLOCK ? Outcome::Busy : Outcome::CannotLock, error);
    }
    struct stat now = {};
    // lstat, not stat: a link put at the path after the open has another inode and so counts as
    // Moved.
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, attempt.status))
        return give(Outcome::Moved);
    attempt.outcome = Outcome::Locked;
    attempt.fd = fd;
    return attempt;
}

} // namespace platform
