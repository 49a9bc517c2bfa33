#include "platform/linux/LinuxSettingsStore.h"

#include "platform/linux/FileReplacer.h"
#include "platform/linux/IniText.h"
#include "platform/linux/SettingsLock.h"

#include "vornai_version.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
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

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What the system said for the step that failed, about this file.
Failure failureOf(int error, const QString& path)
{
    Failure failure{causeOf(error), path, QString()};
    if (failure.cause == Cause::Other && error != 0)
        failure.detail = systemWords(error);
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
    const FileReplacement replaced = replaceFile(file, contents, exists ? &existing : nullptr);
    if (replaced.error != 0)
        return fail(replaced.error);
    if (replaced.folderSyncError != 0) {
        // Nothing is lost unless the power fails before the rename is on the disk: not "could not
        // be saved", whatever the error (a full disk included).
        lastSave_ = {Cause::SavedButNotSynced, filePath_, systemWords(replaced.folderSyncError)};
        return false;
    }
    return true;
}

} // namespace platform
