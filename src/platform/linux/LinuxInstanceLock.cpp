// platform::InstanceLock on Linux: flock(2) on a regular file that is opened without following a
// link, without blocking and without being handed to the programs this one starts.

#include "platform/InstanceLock.h"

#include "platform/linux/LockFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString describe(const QByteArray& path, const char* what, int error)
{
    return QString::fromLocal8Bit(path) + QLatin1String(what) + QString::fromLocal8Bit(std::strerror(error));
}

// Foreign items at the path are removed one start at a time, under a lock on the folder that holds
// them: a start that saw one must not remove the lock file that another start has made since. Held
// for one check and one removal only, so it is waited for a little, never for ever.
class FolderGuard {
public:
    explicit FolderGuard(const QByteArray& path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int attempt = 0; fd_ >= 0 && attempt < 1000; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            ::usleep(1000);
        }
    }
    ~FolderGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace

InstanceLock::InstanceLock(QByteArray path) : path_(std::move(path))
{
}

InstanceLock::~InstanceLock()
{
    unlock();
}

void InstanceLock::unlock()
{
    if (fd_ < 0)
        return;
    // Unlocked explicitly: a child forked a moment ago may still share the open file.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (fd_ >= 0)
        return Result::Locked;
    problem_.clear();
    // Each round either ends, or found the path changed under it (something foreign removed).
    for (int round = 0; round < 8; ++round) {
        struct stat seen = {};
        if (::lstat(path_.constData(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
            // Never opened: a FIFO could block, a device could act.
            if (!clearForeign())
                return Result::Unusable;
            continue;
        }
        const LockAttempt attempt = tryLockFile(path_, LockCreate::Yes);
        switch (attempt.outcome) {
        case LockAttempt::Outcome::Locked:
            fd_ = attempt.fd;
            problem_.clear();
            return Result::Locked;
        case LockAttempt::Outcome::Busy: return Result::Busy;
        case LockAttempt::Outcome::CannotOpen:
            problem_ = describe(path_, ": ", attempt.error);
            if (attempt.error == EINTR)
                continue;
            // A file this user cannot read, or something that took the place of the file meanwhile.
            if (::lstat(path_.constData(), &seen) != 0) {
                if (errno == ENOENT)
                    continue;
                return Result::Unusable;
            }
            if (!clearForeign())
                return Result::Unusable;
            continue;
        case LockAttempt::Outcome::NotARegularFile:
        case LockAttempt::Outcome::NotExpected:
            if (!clearForeign())
                return Result::Unusable;
            continue;
        case LockAttempt::Outcome::CannotLock:
            problem_ = describe(path_, " cannot be locked: ", attempt.error);
            if (attempt.error == EINTR)
                continue;
            return Result::Unusable;
        case LockAttempt::Outcome::Moved: continue; // no longer the file every other start locks
        }
    }
    if (problem_.isEmpty())
        problem_ = QString::fromLocal8Bit(path_) + QLatin1String(" keeps changing");
    return Result::Unusable;
}

bool InstanceLock::clearForeign()
{
    struct stat seen = {};
    if (::lstat(path_.constData(), &seen) != 0) {
        if (errno == ENOENT)
            return true;
        problem_ = describe(path_, ": ", errno);
        return false;
    }
    if (S_ISDIR(seen.st_mode)) {
        // Removing a folder can never remove a lock file, so this needs no guard. What a folder
        // holds was not made by a start: it is left alone, and with it the lock.
        if (::rmdir(path_.constData()) == 0 || errno == ENOENT || errno == ENOTDIR)
            return true;
        problem_ = errno == ENOTEMPTY || errno == EEXIST
                       ? QString::fromLocal8Bit(path_) + QLatin1String(" is a folder that is not empty")
                       : describe(path_, " cannot be removed: ", errno);
        return false;
    }
    FolderGuard guard(path_);
    if (!guard.held()) {
        problem_ = QString::fromLocal8Bit(path_) + QLatin1String(" cannot be removed now");
        return false;
    }
    // Looked at again under the guard: only what is still foreign now is removed.
    if (::lstat(path_.constData(), &seen) != 0) {
        if (errno == ENOENT)
            return true;
        problem_ = describe(path_, ": ", errno);
        return false;
    }
    if (S_ISDIR(seen.st_mode))
        return true;
    if (S_ISREG(seen.st_mode)) {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true; // a lock file after all
        }
        if (errno != EACCES) {
            problem_ = describe(path_, ": ", errno);
            return false;
        }
    }
    if (::unlink(path_.constData()) == 0 || errno == ENOENT)
        return true;
    problem_ = describe(path_, " cannot be removed: ", errno);
    return false;
}

} // namespace platform
