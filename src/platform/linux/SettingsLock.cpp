#include "platform/linux/SettingsLock.h"

#include "platform/FileSystem.h"
#include "platform/linux/LockFile.h"
#include "platform/linux/WriteAll.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>
#include <ctime>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

qint64 ageMs(const struct stat& status)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 age = (qint64(now.tv_sec) - qint64(status.st_mtim.tv_sec)) * 1000
                       + (qint64(now.tv_nsec) - qint64(status.st_mtim.tv_nsec)) / 1000000;
    // A time in the future (a clock set back) counts as far from now, as QLockFile counts it.
    return age < 0 ? -age : age;
}

// Whether any process holds a lock on a file with this inode, from the system's table of locks
// (/proc/locks). Used for a lock file that cannot be opened to try the lock; a table that cannot
// be read whole counts as held.
bool lockedInTable(quint64 inode)
{
    const std::optional<QByteArray> table = FileSystem::readSystemFile("/proc/locks", 64 * 1024 * 1024);
    if (!table)
        return true;
    // "1: FLOCK  ADVISORY  WRITE 1473 fe:00:10953761 0 EOF": the file is major:minor:inode. Only the
    // inode is compared: on a stacked file system the device of the lock is not the one stat() gives.
    for (const QByteArray& line : table->split('\n')) {
        for (const QByteArray& field : line.simplified().split(' ')) {
            if (field.count(':') != 2)
                continue;
            bool ok = false;
            const quint64 number = field.mid(field.lastIndexOf(':') + 1).toULongLong(&ok);
            if (ok && number == inode)
                return true;
        }
    }
    return false;
}

} // namespace

LockState settleLock(const QByteArray& path, int graceMs, int* error)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return LockState::Absent; // missing, or not to be looked at: the write then says why
    // QLockFile makes a regular file and nothing else.
    if (!S_ISREG(status.st_mode))
        return LockState::NotARegularFile;
    if (ageMs(status) <= graceMs)
        return LockState::InUse;

    const auto removeNow = [&] {
        if (::unlink(path.constData()) == 0 || errno == ENOENT)
            return LockState::Removed;
        *error = errno;
        return LockState::RemoveFailed;
    };
    // Removed while held locked, the way QLockFile removes a stale lock, so that no other start
    // removes it too (and with it a new lock made meanwhile).
    const LockAttempt attempt = tryLockFile(path, LockCreate::No, &status);
    switch (attempt.outcome) {
    case LockAttempt::Outcome::Locked: {
        const LockState state = removeNow();
        ::close(attempt.fd);
        return state;
    }
    case LockAttempt::Outcome::Busy: return LockState::InUse;
    case LockAttempt::Outcome::CannotOpen:
        if (attempt.error == ENOENT)
            return LockState::Removed; // gone meanwhile: look again
        return lockedInTable(status.st_ino) ? LockState::InUse : removeNow();
    case LockAttempt::Outcome::CannotLock:
        // A file system without flock() has the table to ask.
        return lockedInTable(status.st_ino) ? LockState::InUse : removeNow();
    case LockAttempt::Outcome::NotARegularFile:
    case LockAttempt::Outcome::NotExpected:
    case LockAttempt::Outcome::Moved: break;
    }
    return LockState::Removed; // replaced meanwhile: look again
}

int SettingsLock::make(const QByteArray& path)
{
    release();
    fd_ = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return errno;
    path_ = path;
    // As QLockFile: locked, so that a stale-lock check sees it in use, and its owner written.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                             + QCoreApplication::applicationName().toUtf8() + '\n'
                             + QSysInfo::machineHostName().toUtf8() + '\n';
    if (const int error = writeAll(fd_, owner.constData(), owner.size())) {
        release();
        return error;
    }
    return 0;
}

void SettingsLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still held, and only when it is still the one made here.
    struct stat held = {}, there = {};
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.constData(), &there) == 0 && held.st_dev == there.st_dev
        && held.st_ino == there.st_ino)
        ::unlink(path_.constData());
    ::close(fd_);
    fd_ = -1;
}

} // namespace platform
