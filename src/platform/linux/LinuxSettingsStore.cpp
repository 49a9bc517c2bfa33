#include "platform/linux/LinuxSettingsStore.h"

#include "platform/FileSystem.h"

#include "vornai_version.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

using SaveFailure = SettingsStore::SaveFailure;
using SaveResult = SettingsStore::SaveResult;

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

enum class LockState { Absent, NotARegularFile, InUse, Removed, RemoveFailed };

// Looks at the lock and removes it when it is stale: a regular file that nobody holds locked and
// that is older than the grace. A younger one may be one being made and is never taken away.
LockState settleLock(const QByteArray& path, int* error)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        return LockState::Absent; // missing, or not to be looked at: the write then says why
    // QLockFile makes a regular file and nothing else.
    if (!S_ISREG(status.st_mode))
        return LockState::NotARegularFile;
    if (ageMs(status) <= LinuxSettingsStore::kLockGraceMs)
        return LockState::InUse;

    const auto removeNow = [&] {
        if (::unlink(path.constData()) == 0 || errno == ENOENT)
            return LockState::Removed;
        *error = errno;
        return LockState::RemoveFailed;
    };
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return LockState::Removed; // gone meanwhile: look again
        return lockedInTable(status.st_ino) ? LockState::InUse : removeNow();
    }
    // Removed while held locked, the way QLockFile removes a stale lock, so that no other start
    // removes it too (and with it a new lock made meanwhile).
    LockState state = LockState::Removed;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        state = LockState::Removed; // replaced meanwhile: look again
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK: someone holds it. A file system without flock() has the table to ask.
        if (errno == EWOULDBLOCK || lockedInTable(status.st_ino))
            state = LockState::InUse;
        else
            state = removeNow();
    } else {
        struct stat now = {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == status.st_dev && now.st_ino == status.st_ino)
            state = removeNow();
    }
    ::close(fd);
    return state;
}

SaveFailure failureOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return SaveFailure::NoPermission;
    case EROFS: return SaveFailure::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT: return SaveFailure::DiskFull;
    case ENOTDIR:
    case EEXIST: return SaveFailure::NotAFolder;
    default: return SaveFailure::Other;
    }
}

SaveResult resultOf(int error, const QString& path)
{
    SaveResult result;
    result.failure = failureOf(error);
    result.path = path;
    if (result.failure == SaveFailure::Other && error != 0)
        result.detail = QString::fromLocal8Bit(std::strerror(error));
    return result;
}

// Whether a file could be made in the folder, found out without leaving one there.
int errorOfWritingIn(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Why a folder that is not there cannot be made: the nearest part of its path that exists says.
int errorOfMaking(QByteArray folder)
{
    for (;;) {
        struct stat status = {};
        if (::stat(folder.constData(), &status) == 0)
            return S_ISDIR(status.st_mode) ? errorOfWritingIn(folder) : ENOTDIR;
        if (errno != ENOENT)
            return errno;
        const qsizetype slash = folder.lastIndexOf('/');
        if (slash <= 0)
            return ENOENT;
        folder.truncate(slash);
    }
}

// Why QSettings could not write the file: the steps of its write tried again, one by one, without
// changing anything.
SaveResult diagnose(const QString& filePath)
{
    const QFileInfo info(filePath);
    const QByteArray file = native(info.absoluteFilePath());
    const QByteArray folder = native(info.absolutePath());
    int error = 0;
    struct stat status = {};
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = errorOfMaking(folder);
    } else {
        if (::stat(file.constData(), &status) == 0) {
            const int fd = ::open(file.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            else
                error = errno;
        }
        // The new contents are written beside the file, and so is the lock.
        if (error == 0)
            error = errorOfWritingIn(folder);
        struct statvfs space = {};
        if (error == 0 && ::statvfs(folder.constData(), &space) == 0 && space.f_bavail == 0)
            error = ENOSPC;
    }
    return resultOf(error, filePath);
}

} // namespace

LinuxSettingsStore::LinuxSettingsStore() : LinuxSettingsStore(defaultFilePath())
{
}

LinuxSettingsStore::LinuxSettingsStore(const QString& filePath, int lockWaitMs)
    : filePath_(filePath),
      problemPath_(filePath),
      lockWaitMs_(lockWaitMs),
      problem_(inspect(filePath))
{
    if (problem_ == Problem::None) {
        // A lock that is no regular file would block the write at quit, or stall it for ever.
        const QString lock = lockPath(filePath);
        struct stat status = {};
        if (::lstat(native(lock).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
            problem_ = Problem::NotARegularFile;
            problemPath_ = lock;
        }
    }
    if (problem_ != Problem::None)
        return;
    const QSettings settings(filePath_, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values_.insert(key, textOf(settings.value(key)));
}

SettingsStore::Problem LinuxSettingsStore::inspect(const QString& filePath)
{
    // stat() opens nothing, so whatever is there cannot block; a link to a regular file is fine.
    struct stat status = {};
    if (::stat(native(filePath).constData(), &status) != 0)
        return Problem::None; // nothing there yet: made at quit
    if (!S_ISREG(status.st_mode))
        return Problem::NotARegularFile;
    if (status.st_size > kMaxFileBytes)
        return Problem::TooLarge;
    return Problem::None;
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
    if (problem_ != Problem::None) {
        // Nothing is written over a file that was not opened.
        lastSave_ = {problem_ == Problem::TooLarge ? SaveFailure::TooLarge : SaveFailure::NotARegularFile, problemPath_,
                     QString()};
        return false;
    }
    return writeThrough();
}

void LinuxSettingsStore::removeDomain()
{
    values_.clear();
    changed_.clear();
    cleared_ = true;
    if (problem_ == Problem::None)
        writeThrough();
}

bool LinuxSettingsStore::lockIsFree()
{
    const QString lock = lockPath(filePath_);
    const QByteArray path = native(lock);
    const QDeadlineTimer deadline(lockWaitMs_);
    for (;;) {
        int error = 0;
        const LockState state = settleLock(path, &error);
        switch (state) {
        case LockState::Absent: return true;
        case LockState::NotARegularFile: lastSave_ = {SaveFailure::NotARegularFile, lock, QString()}; return false;
        case LockState::RemoveFailed: lastSave_ = resultOf(error, lock); return false;
        case LockState::Removed:
        case LockState::InUse: break;
        }
        // Bounded even when stale locks keep coming back.
        if (deadline.hasExpired()) {
            lastSave_ = {SaveFailure::LockInUse, lock, QString()};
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
    switch (inspect(filePath_)) {
    case Problem::NotARegularFile: lastSave_ = {SaveFailure::NotARegularFile, filePath_, QString()}; return false;
    case Problem::TooLarge: lastSave_ = {SaveFailure::TooLarge, filePath_, QString()}; return false;
    case Problem::None: break;
    }
    if (!lockIsFree())
        return false;

    QSettings::Status status = QSettings::NoError;
    {
        QSettings settings(filePath_, QSettings::IniFormat);
        if (cleared_)
            settings.clear();
        for (const QString& key : std::as_const(changed_))
            settings.setValue(key, values_.value(key));
        settings.sync();
        status = settings.status();
    }
    // The status keeps the first error met: a file that could not be parsed (and is then written
    // anew) hides whether the write went through, so the file itself is asked.
    const bool written = status == QSettings::NoError || (status == QSettings::FormatError && readsBack());
    if (!written) {
        lastSave_ = diagnose(filePath_);
        return false;
    }
    cleared_ = false;
    changed_.clear();
    return true;
}

bool LinuxSettingsStore::readsBack() const
{
    const QSettings settings(filePath_, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        return false;
    for (const QString& key : changed_)
        if (textOf(settings.value(key)) != values_.value(key))
            return false;
    if (cleared_) {
        for (const QString& key : settings.allKeys())
            if (!changed_.contains(key))
                return false;
    }
    return true;
}

} // namespace platform
