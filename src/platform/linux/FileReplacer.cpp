#include "platform/linux/FileReplacer.h"

#include "platform/FileSystem.h"
#include "platform/linux/LockFile.h"
#include "platform/linux/WriteAll.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray folderOf(const QByteArray& file)
{
    const qsizetype slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
}

// A replacement writes the whole file beside it under a name of this form, then renames it into
// place; one that was killed on the way leaves it behind. The form is strict, so that nothing of the
// user's is ever taken for one: "<file>.saving-" and 16 lower-case hexadecimal digits.
constexpr char kTemporaryMark[] = ".saving-";
constexpr qsizetype kTemporaryDigits = 16;

QByteArray temporaryFor(const QByteArray& file)
{
    return file + kTemporaryMark
           + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(kTemporaryDigits, '0');
}

bool isTemporaryOf(const QByteArray& name, const QByteArray& fileName)
{
    const QByteArray prefix = fileName + kTemporaryMark;
    if (name.size() != prefix.size() + kTemporaryDigits || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Removes what replacements that were killed left beside the file. No other replacement of ours is
// under way (the caller's lock), and each one holds its own locked while it writes it: only a regular
// file that nobody holds, and that is still the one at its name once held, is removed.
void removeLeftTemporaries(const QByteArray& file)
{
    const QByteArray folder = folderOf(file);
    const QByteArray fileName = file.mid(file.lastIndexOf('/') + 1);
    const std::optional<QList<QByteArray>> names = FileSystem::folderEntries(folder);
    if (!names)
        return;
    for (const QByteArray& name : *names) {
        if (!isTemporaryOf(name, fileName))
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat seen = {};
        if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode))
            continue;
        const LockAttempt attempt = tryLockFile(path, LockCreate::No, &seen);
        if (attempt.outcome != LockAttempt::Outcome::Locked)
            continue;
        ::unlink(path.constData());
        ::close(attempt.fd);
    }
}

// Makes a rename in the folder last: without it, a power loss after a replacement could bring back
// the file before it. 0, or the error of the sync (a folder that cannot be opened to sync is left).
int syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int error = 0;
    // Some file systems cannot sync a folder, and say so with EINVAL: nothing more to do there.
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

FileReplacement replaceFile(const QByteArray& file, const QByteArray& contents, const struct stat* existing)
{
    removeLeftTemporaries(file);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = temporaryFor(file);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return {errno, 0};
    }
    if (fd < 0)
        return {EEXIST, 0};
    ::flock(fd, LOCK_EX | LOCK_NB); // held while it is written: no other replacement takes it for a left one
    if (existing) {
        // It stays whose it was, where this process may give it away (a save by root, with the
        // user's folder, must not leave the user a file they can no longer save), with its mode.
        // The owner first: a change of owner clears the set-id bits.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), existing->st_gid);
        ::fchmod(fd, existing->st_mode & 07777);
    }
    int error = writeAll(fd, contents.constData(), contents.size());
    // One written in the same tick as the one it replaces, with as many bytes, would still read as
    // the old one to a reader that goes by size and time.
    struct stat now = {};
    if (error == 0 && existing && ::fstat(fd, &now) == 0 && now.st_size == existing->st_size
        && now.st_mtim.tv_sec == existing->st_mtim.tv_sec
        && now.st_mtim.tv_nsec / 1000000 == existing->st_mtim.tv_nsec / 1000000) {
        struct timespec times[2] = {{0, UTIME_OMIT}, existing->st_mtim};
        times[1].tv_nsec = (times[1].tv_nsec / 1000000 + 1) * 1000000;
        if (times[1].tv_nsec >= 1000000000) {
            times[1].tv_sec += 1;
            times[1].tv_nsec -= 1000000000;
        }
        ::futimens(fd, times);
    }
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), file.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return {error, 0};
    }
    return {0, syncFolder(folderOf(file))};
}

} // namespace platform
