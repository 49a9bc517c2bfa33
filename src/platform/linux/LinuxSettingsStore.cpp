#include "platform/linux/LinuxSettingsStore.h"

#include "platform/FileSystem.h"
#include "platform/linux/IniText.h"
#include "platform/linux/LockFile.h"
#include "platform/linux/SettingsLock.h"
#include "platform/linux/WriteAll.h"

#include "vornai_version.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Cause = SettingsStore::Cause;
using Failure = SettingsStore::Failure;

// How long a save sleeps between two looks at a lock in use.
constexpr int kLockPollMs = 50;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString textOf(const QVariant& value)
{
    // An unquoted value with commas in a hand-edited file comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

Cause causeOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return Cause::NoPermission;
    case EROFS: return Cause::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT: return Cause::DiskFull;
    case ENOTDIR:
    case EEXIST: return Cause::NotAFolder;
    default: return Cause::Other;
    }
}

// What the system said for the step that failed, about this file.
Failure failureOf(int error, const QString& path)
{
    Failure failure{causeOf(error), path, QString()};
    if (failure.cause == Cause::Other && error != 0)
        failure.detail = QString::fromLocal8Bit(std::strerror(error));
    return failure;
}

// Makes the folder and what is missing of its path, as QDir::mkpath would; 0 or the error of the
// step that failed.
int makeFolder(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0777) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT) {
        const qsizetype slash = folder.lastIndexOf('/');
        if (slash <= 0)
            return error;
        if (const int parent = makeFolder(folder.left(slash)))
            return parent;
        if (::mkdir(folder.constData(), 0777) == 0)
            return 0;
        error = errno;
    }
    if (error != EEXIST)
        return error;
    struct stat status = {};
    if (::stat(folder.constData(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// The file a write lands in: the target of a link, as QSaveFile writes it.
QString writtenFile(const QString& path)
{
    QString file = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(file);
        if (!info.isSymLink())
            break;
        file = info.symLinkTarget();
    }
    return file;
}

QByteArray folderOf(const QByteArray& file)
{
    const qsizetype slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
}

// A save writes the whole file beside it under a name of this form, then renames it into place; a
// save that was killed on the way leaves it behind. The form is strict, so that nothing of the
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

// Removes what saves that were killed left beside the file. Called under the lock, so no save of
// ours is writing one now; and each save holds its own locked while it writes it: only a regular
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

// Makes a rename in the folder last: without it, a power loss after a save could bring back the
// file before it. 0, or the error of the sync (a folder that cannot be opened to sync is left).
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

LinuxSettingsStore::LinuxSettingsStore() : LinuxSettingsStore(defaultFilePath())
{
}

LinuxSettingsStore::LinuxSettingsStore(const QString& filePath, int lockWaitMs)
    : filePath_(filePath),
      lockWaitMs_(lockWaitMs)
{
    refusal_ = {inspect(filePath), filePath, QString()};
    if (!refusal_.failed()) {
        // A lock that is no regular file would block the write at quit, or stall it for ever.
        const QString lock = lockPath(filePath);
        struct stat status = {};
        if (::lstat(native(lock).constData(), &status) == 0 && !S_ISREG(status.st_mode))
            refusal_ = {Cause::NotARegularFile, lock, QString()};
    }
    if (refusal_.failed())
        return;
    const QSettings settings(filePath_, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values_.insert(key, textOf(settings.value(key)));
}

SettingsStore::Cause LinuxSettingsStore::inspect(const QString& filePath)
{
    // stat() opens nothing, so whatever is there cannot block; a link to a regular file is fine.
    struct stat status = {};
    if (::stat(native(filePath).constData(), &status) != 0)
        return Cause::None; // nothing there yet: made at quit
    if (!S_ISREG(status.st_mode))
        return Cause::NotARegularFile;
    if (status.st_size > kMaxFileBytes)
        return Cause::TooLarge;
    return Cause::None;
}

QString LinuxSettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/")
           + QStringLiteral(VORNAI_BUNDLE_ID) + QStringLiteral(".conf");
}

QString LinuxSettingsStore::filePath() const
{
    return filePath_;
}

QString LinuxSettingsStore::lockPath(const QString& filePath)
{
    // QSettings locks the file by its absolute path.
    return QFileInfo(filePath).absoluteFilePath() + QStringLiteral(".lock");
}

qint64 LinuxSettingsStore::parseInteger(const QString& text)
{
    // The leading integer, as the user defaults read one: "300x" is 300, "x" is 0.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        const int digit = t.at(i).unicode() - u'0';
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : limit; // saturate
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool LinuxSettingsStore::parseBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"yes", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.compare(u"no", Qt::CaseInsensitive) == 0)
        return false;
    return parseInteger(t) != 0;
}

qint64 LinuxSettingsStore::integerForKey(const QString& key)
{
    return parseInteger(values_.value(key));
}

bool LinuxSettingsStore::boolForKey(const QString& key)
{
    return parseBool(values_.value(key));
}

QString LinuxSettingsStore::stringForKey(const QString& key)
{
    return values_.value(key);
}

void LinuxSettingsStore::setInteger(const QString& key, qint64 value)
{
    setString(key, QString::number(value));
}

void LinuxSettingsStore::setBool(const QString& key, bool value)
{
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void LinuxSettingsStore::setString(const QString& key, const QString& value)
{
    values_.insert(key, value);
    changed_.insert(key);
}

bool LinuxSettingsStore::synchronize()
{
    if (refusal_.failed()) {
        // Nothing is written over a file that was not opened.
        lastSave_ = refusal_;
        return false;
    }
    return writeThrough();
}

void LinuxSettingsStore::removeDomain()
{
    values_.clear();
    changed_.clear();
    cleared_ = true;
    if (!refusal_.failed())
        writeThrough();
}

bool LinuxSettingsStore::takeLock(SettingsLock& held)
{
    const QString lock = lockPath(filePath_);
    const QByteArray path = native(lock);
    const QDeadlineTimer deadline(lockWaitMs_);
    for (;;) {
        int error = 0;
        LockState state = settleLock(path, kLockGraceMs, &error);
        switch (state) {
        case LockState::Absent:
            error = held.make(path);
            if (error == 0)
                return true;
            if (error != EEXIST) {
                lastSave_ = failureOf(error, lock);
                return false;
            }
            state = LockState::InUse; // another writer made one meanwhile
            break;
        case LockState::NotARegularFile: lastSave_ = {Cause::NotARegularFile, lock, QString()}; return false;
        case LockState::RemoveFailed: lastSave_ = failureOf(error, lock); return false;
        case LockState::Removed:
        case LockState::InUse: break;
        }
        // Bounded even when stale locks keep coming back.
        if (deadline.hasExpired()) {
            lastSave_ = {Cause::LockInUse, lock, QString()};
            return false;
        }
        if (state == LockState::InUse)
            QThread::msleep(kLockPollMs); // a removed one is looked at again at once
    }
}

bool LinuxSettingsStore::writeThrough()
{
    lastSave_ = {};
    // The file may have been replaced since the start.
    if (const Cause cause = inspect(filePath_); cause != Cause::None) {
        lastSave_ = {cause, filePath_, QString()};
        return false;
    }
    const QByteArray folder = native(QFileInfo(filePath_).absolutePath());
    if (const int error = makeFolder(folder)) {
        lastSave_ = failureOf(error, filePath_);
        return false;
    }
    // As QSettings, a file (or, while there is none, a folder) that may not be written is left alone
    // before anything is made beside it.
    const QByteArray file = native(filePath_);
    struct stat status = {};
    const QByteArray& written = ::stat(file.constData(), &status) == 0 ? file : folder;
    if (::faccessat(AT_FDCWD, written.constData(), W_OK, AT_EACCESS) != 0) {
        lastSave_ = failureOf(errno, filePath_);
        return false;
    }
    SettingsLock lock;
    if (!takeLock(lock) || !writeFile())
        return false;
    cleared_ = false;
    changed_.clear();
    return true;
}

bool LinuxSettingsStore::writeFile()
{
    const QString target = writtenFile(filePath_);
    const QByteArray file = native(target);
    const auto fail = [&](int error) {
        lastSave_ = failureOf(error, filePath_);
        return false;
    };

    // What is stored now, kept where this run did not set it. Looked at again under the lock.
    QMap<QString, QString> values;
    struct stat existing = {};
    const bool exists = ::stat(file.constData(), &existing) == 0;
    if (exists) {
        if (const Cause cause = inspect(target); cause != Cause::None) {
            lastSave_ = {cause, filePath_, QString()};
            return false;
        }
        // One that cannot be read is not written over: what it holds would be lost.
        const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        ::close(fd);
        if (!cleared_) {
            const QSettings stored(target, QSettings::IniFormat);
            for (const QString& key : stored.allKeys())
                values.insert(key, textOf(stored.value(key)));
        }
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    for (const QString& key : std::as_const(changed_))
        values.insert(key, values_.value(key));
    const QByteArray contents = iniText(values);

    // Written beside it, then renamed over it: a failed write leaves the old file whole.
    removeLeftTemporaries(file);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = temporaryFor(file);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);
    ::flock(fd, LOCK_EX | LOCK_NB); // held while it is written: no other save takes it for a left one
    if (exists) {
        // It stays whose it was, where this process may give it away (a save by root, with the
        // user's folder, must not leave the user a file they can no longer save), with its mode.
        // The owner first: a change of owner clears the set-id bits.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), existing.st_gid);
        ::fchmod(fd, existing.st_mode & 07777);
    }
    int error = writeAll(fd, contents.constData(), contents.size());
    // QSettings keeps a file it parsed for as long as its size and time (to the millisecond) stay
    // the same: one written in the same tick as the one it replaces, with as many bytes, would still
    // read as the old one in this process.
    struct stat now = {};
    if (error == 0 && exists && ::fstat(fd, &now) == 0 && now.st_size == existing.st_size
        && now.st_mtim.tv_sec == existing.st_mtim.tv_sec
        && now.st_mtim.tv_nsec / 1000000 == existing.st_mtim.tv_nsec / 1000000) {
        struct timespec times[2] = {{0, UTIME_OMIT}, existing.st_mtim};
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
        return fail(error);
    }
    if (const int synced = syncFolder(folderOf(file)))
        return fail(synced);
    return true;
}

} // namespace platform
