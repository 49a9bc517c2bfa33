// The settings store on real files in a temporary folder: what it refuses to open, its lock beside
// the file, why a save fails, and what it writes.

#include "platform/linux/LinuxSettingsStore.h"

#include "BeforeOpenReturns.h"
#include "support/FileTrace.h"
#include "support/PermissionsObeyed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Every fsync of our code in this test program comes here first (fsync is wrapped, CMakeLists.txt):
// a test sees which folders are synced, and when, and can make their sync fail.
namespace {
// Called with a folder's descriptor before it is synced: 0 lets the sync go on, an error fails it.
std::function<int(int folder)> beforeFolderSync;
} // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
    struct stat status = {};
    if (beforeFolderSync && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        if (const int error = beforeFolderSync(fd)) {
            errno = error;
            return -1;
        }
    }
    return __real_fsync(fd);
}

namespace {

TEST(LinuxSettingsStore, APathThatIsNoSaneFileIsNeitherReadNorWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    const QByteArray native = QFile::encodeName(path);
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    using P = platform::SettingsStore::Cause;
    const auto fileOf = [&](qint64 size) {
        return [&, size] {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[General]\nPrefs%20Ver=9\n");
            file.write(QByteArray(size - file.pos(), ';'));
        };
    };
    struct Row {
        const char* what;
        std::function<void()> make;
        P problem;
    };
    const Row rows[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }, P::NotARegularFile},
        {"a link to a FIFO", [&] { ASSERT_EQ(::symlink(fifo.constData(), native.constData()), 0); },
         P::NotARegularFile},
        {"a folder", [&] { ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.conf"))); }, P::NotARegularFile},
        {"one byte over 1 MB", fileOf(1024 * 1024 + 1), P::TooLarge},
        {"exactly 1 MB", fileOf(1024 * 1024), P::None},
        {"nothing yet", [] {}, P::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        struct stat before = {};
        const bool existed = ::stat(native.constData(), &before) == 0;
        {
            platform::LinuxSettingsStore store(path);
            EXPECT_EQ(store.refusal().cause, row.problem);
            EXPECT_EQ(store.location(), path);
            if (row.problem == P::None) {
                EXPECT_EQ(store.integerForKey(QStringLiteral("Prefs Ver")), existed ? 9 : 0);
                ::unlink(native.constData());
                continue;
            }
            // Initial values, and what the run sets stays with the run.
            EXPECT_EQ(store.integerForKey(QStringLiteral("Prefs Ver")), 0);
            store.setInteger(QStringLiteral("Prefs Ver"), 9);
            store.setBool(QStringLiteral("UseLimitSize"), true);
            EXPECT_EQ(store.integerForKey(QStringLiteral("Prefs Ver")), 9);
            EXPECT_TRUE(store.boolForKey(QStringLiteral("UseLimitSize")));
            EXPECT_FALSE(store.synchronize());
            store.removeDomain();
            EXPECT_EQ(store.integerForKey(QStringLiteral("Prefs Ver")), 0);
        }
        struct stat after = {};
        ASSERT_EQ(::stat(native.constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            ::unlink(native.constData());
    }
}

// Ends the test program when the guarded code has not come back in time: a save that hangs fails the
// test at once instead of stalling the whole run.
class HangGuard {
public:
    HangGuard(std::string what, int seconds) : what_(std::move(what)), seconds_(seconds), watcher_([this] { watch(); })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        returned_.notify_all();
        watcher_.join();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!returned_.wait_for(lock, std::chrono::seconds(seconds_), [this] { return done_; })) {
            std::fprintf(stderr, "%s did not come back within %d s\n", what_.c_str(), seconds_);
            std::abort();
        }
    }

    std::string what_;
    int seconds_;
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false;
    std::thread watcher_; // last: it starts watching as soon as it is made
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// The lock QSettings writes through, <file>.lock, is looked at like the file itself: anything there
// that is not a regular file would block its open (a FIFO) or make it retry for ever (a folder, a
// link). The store is then not opened at all, as for the file, and names the lock.
TEST(LinuxSettingsStore, ALockThatIsNoRegularFileKeepsTheStoreClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    const QString lock = path + QStringLiteral(".lock");
    const QByteArray lockNative = QFile::encodeName(lock);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    writeFile(elsewhere, QByteArray());
    struct Row {
        const char* what;
        std::function<void()> make;
    };
    const Row rows[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockNative.constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.conf.lock"))); }},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("nowhere", lockNative.constData()), 0); }},
        {"a link to a regular file", [&] { ASSERT_EQ(::symlink("elsewhere", lockNative.constData()), 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(path, "[General]\nPrefs%20Ver=9\n");
        row.make();
        makeOlder(lock, 3600 * 1000);
        const FileTrace fileBefore = FileTrace::of(path), lockBefore = FileTrace::of(lock);
        {
            platform::LinuxSettingsStore store(path, 300);
            EXPECT_EQ(store.refusal().cause, platform::SettingsStore::Cause::NotARegularFile);
            EXPECT_EQ(store.refusal().path, lock);
            EXPECT_EQ(store.location(), path);
            EXPECT_EQ(store.integerForKey(QStringLiteral("Prefs Ver")), 0); // the initial values
            store.setInteger(QStringLiteral("Prefs Ver"), 9);
            HangGuard guard(row.what, 10);
            EXPECT_FALSE(store.synchronize());
            EXPECT_EQ(store.lastSave().cause, platform::SettingsStore::Cause::NotARegularFile);
            store.removeDomain();
        }
        EXPECT_TRUE(FileTrace::of(path) == fileBefore);
        EXPECT_TRUE(FileTrace::of(lock) == lockBefore);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System).size(),
            3);
        if (QFileInfo(lock).isDir() && !QFileInfo(lock).isSymLink())
            QDir(lock).removeRecursively();
        else
            ::unlink(lockNative.constData());
    }
}

// A lock left behind is stale when nobody holds it locked and it is older than the grace; it is then
// removed and the save goes through at once (QSettings would wait until it is 30 s old, and for ever
// when it cannot open it to take it over). A younger one may be one being made: it is left until it
// is past the grace. One that someone holds is waited for a bounded time, then the save gives up.
TEST(LinuxSettingsStore, AStaleLockIsTakenAwayAndOneInUseWaitedForABoundedTime)
{
    using Failure = platform::SettingsStore::Cause;
    struct Row {
        const char* what;
        qint64 ageMs;
        bool unreadable; // mode 000, with root's override dropped
        bool held;       // flock()ed by someone else, as QLockFile holds it
        bool written;
        int minMs, maxMs;      // how long the save takes
        bool replaced = false; // by a lock in use, while the save takes the stale one
    };
    const int grace = platform::LinuxSettingsStore::kLockGraceMs;
    const Row rows[] = {
        {"empty, left by a crash an hour ago", 3600 * 1000, false, false, true, 0, 1000},
        {"empty, left a moment ago", grace - 600, false, false, true, 400, grace},
        {"held, an hour old", 3600 * 1000, false, true, false, 300, 2000},
        // Root reads anything: these need its override dropped (the rest of the test is skipped otherwise).
        {"unreadable, an hour old", 3600 * 1000, true, false, true, 0, 1000},
        {"unreadable and held", 3600 * 1000, true, true, false, 300, 2000},
        // The system's file-access notices hold the save in the stale lock's open(): they need root (the
        // rest of the test is skipped otherwise). Once the stale lock is held it is no longer the one at
        // the path: it is not removed by that name, which is now a lock in use.
        {"an hour old, replaced by one in use while it is taken", 3600 * 1000, false, false, false, 300, 2000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        const QString lock = path + QStringLiteral(".lock");
        writeFile(path, "[General]\nLimitValueMB=300\n");
        writeFile(lock, QByteArray());
        const int holder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (row.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        if (row.unreadable) {
            ASSERT_TRUE(QFile::setPermissions(lock, {}));
        }
        makeOlder(lock, row.ageMs);
        FileTrace lockBefore = FileTrace::of(lock);
        int replacementHolder = -1;
        const auto replace = [&] {
            const QString replacement = lock + QStringLiteral(".new");
            writeFile(replacement, "in use");
            replacementHolder = ::open(QFile::encodeName(replacement).constData(), O_RDONLY | O_CLOEXEC);
            ::flock(replacementHolder, LOCK_EX | LOCK_NB);
            ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(lock).constData());
            lockBefore = FileTrace::of(lock);
        };
        std::optional<BeforeOpenReturns> replacing;
        if (row.replaced && !replacing.emplace(QFile::encodeName(lock), replace).active()) {
            ::close(holder);
            GTEST_SKIP() << "the system's file-access notices cannot be had here";
        }
        {
            std::optional<PermissionsObeyed> obeyed;
            if (row.unreadable && !obeyed.emplace().active()) {
                ::close(holder);
                GTEST_SKIP() << "root's permission override cannot be dropped here";
            }
            // A lock in use is waited for briefly here, so that the test is quick.
            platform::LinuxSettingsStore store(path, row.written ? platform::LinuxSettingsStore::kLockWaitMs : 300);
            ASSERT_FALSE(store.refusal().failed());
            store.setInteger(QStringLiteral("LimitValueMB"), 500);
            QElapsedTimer timer;
            timer.start();
            {
                HangGuard guard(row.what, 10);
                EXPECT_EQ(store.synchronize(), row.written);
            }
            EXPECT_GE(timer.elapsed(), row.minMs);
            EXPECT_LE(timer.elapsed(), row.maxMs);
            EXPECT_EQ(store.lastSave().cause, row.written ? Failure::None : Failure::LockInUse);
            if (!row.written) {
                EXPECT_EQ(store.lastSave().path, lock);
            }
        }
        ::close(holder);
        if (row.replaced) {
            EXPECT_TRUE(replacing->ran());
            replacing.reset();
            ::close(replacementHolder);
        }
        EXPECT_EQ(platform::LinuxSettingsStore(path).integerForKey(QStringLiteral("LimitValueMB")),
                  row.written ? 500 : 300);
        if (row.written) {
            EXPECT_FALSE(QFileInfo::exists(lock));
        } else {
            EXPECT_TRUE(FileTrace::of(lock) == lockBefore); // never taken away while held
        }
    }
}

// A save that cannot be done leaves the file as it is and says why, also where permissions do not
// stop root (a path through a regular file) and for what changed on disk during the run.
TEST(LinuxSettingsStore, ASaveThatFailsSaysWhy)
{
    using Failure = platform::SettingsStore::Cause;
    const QByteArray stored = "[General]\nLimitValueMB=300\n";
    struct Row {
        const char* what;
        const char* file;                                                       // inside the test's folder
        std::function<void(const QString& folder, const QString& file)> before; // before the store is made
        std::function<void(const QString& file)> during;                        // after it was read
        bool obeyPermissions;
        Failure failure;
        bool atLock; // the failure names the lock rather than the file
    };
    const auto stock = [&](const QString&, const QString& file) { writeFile(file, stored); };
    const Row rows[] = {
        {"nothing in the way", "prefs.conf", stock, {}, false, Failure::None, false},
        {"its folder's path runs through a regular file",
         "plain/sub/prefs.conf",
         [](const QString& folder, const QString&) { writeFile(folder + QStringLiteral("/plain"), "x"); },
         {},
         false,
         Failure::NotAFolder,
         false},
        {"the file became a FIFO during the run", "prefs.conf", stock,
         [](const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         },
         false, Failure::NotARegularFile, false},
        {"the file grew past 1 MB during the run", "prefs.conf", stock,
         [](const QString& file) {
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::Append));
             out.write(QByteArray(platform::LinuxSettingsStore::kMaxFileBytes, ';'));
         },
         false, Failure::TooLarge, false},
        {"the lock became a folder during the run", "prefs.conf", stock,
         [](const QString& file) { ASSERT_TRUE(QDir().mkdir(file + QStringLiteral(".lock"))); }, false,
         Failure::NotARegularFile, true},
        // Root writes anywhere: these need its override dropped (the rest of the test is skipped otherwise).
        {"a read-only folder",
         "ro/prefs.conf",
         [](const QString& folder, const QString&) {
             ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("ro")));
             ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/ro"), QFile::ReadOwner | QFile::ExeOwner));
         },
         {},
         true,
         Failure::NoPermission,
         false},
        {"a read-only file",
         "prefs.conf",
         [&](const QString&, const QString& file) {
             writeFile(file, stored);
             ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
         },
         {},
         true,
         Failure::NoPermission,
         false},
        {"an unreadable file",
         "prefs.conf",
         [&](const QString&, const QString& file) {
             writeFile(file, stored);
             ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner));
         },
         {},
         true,
         Failure::NoPermission,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QLatin1String(row.file));
        row.before(dir.path(), file);
        // Seen with root's override, as after the save.
        std::optional<FileTrace> fileBefore = FileTrace::of(file),
                                 lockBefore = FileTrace::of(file + QStringLiteral(".lock"));
        {
            std::optional<PermissionsObeyed> obeyed;
            if (row.obeyPermissions && !obeyed.emplace().active())
                GTEST_SKIP() << "root's permission override cannot be dropped here";
            platform::LinuxSettingsStore store(file, 300);
            ASSERT_FALSE(store.refusal().failed());
            if (row.during) {
                row.during(file);
                fileBefore = FileTrace::of(file);
                lockBefore = FileTrace::of(file + QStringLiteral(".lock"));
            }
            store.setInteger(QStringLiteral("LimitValueMB"), 500);
            {
                HangGuard guard(row.what, 10);
                EXPECT_EQ(store.synchronize(), row.failure == Failure::None);
            }
            EXPECT_EQ(store.lastSave().cause, row.failure);
            if (row.failure != Failure::None) {
                EXPECT_EQ(store.lastSave().path, row.atLock ? file + QStringLiteral(".lock") : file);
            }
        }
        if (row.failure == Failure::None) {
            EXPECT_EQ(platform::LinuxSettingsStore(file).integerForKey(QStringLiteral("LimitValueMB")), 500);
            continue;
        }
        // Left as it was, and nothing made beside it.
        EXPECT_TRUE(FileTrace::of(file) == *fileBefore);
        EXPECT_TRUE(FileTrace::of(file + QStringLiteral(".lock")) == *lockBefore);
        const QStringList beside =
            QDir(QFileInfo(file).absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : beside)
            EXPECT_TRUE(name == QStringLiteral("prefs.conf") || name == QStringLiteral("prefs.conf.lock"))
                << qPrintable(name);
        QFile::setPermissions(QFileInfo(file).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The store writes the file itself: what it writes reads back, through QSettings as through a new
// store, as the same texts under the same keys, however odd they are; what others stored meanwhile
// (other keys, other sections) is kept; a link to the file is written through, not replaced.
TEST(LinuxSettingsStore, WhatIsWrittenReadsBackAsItWas)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.conf"));
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    writeFile(real, "[General]\nLimitValueMB=300\n");
    ASSERT_EQ(::symlink("real.conf", QFile::encodeName(path).constData()), 0);
    const QList<QPair<QString, QString>> written = {
        {QStringLiteral("Prefs Ver"), QStringLiteral("9")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("spaces"), QStringLiteral("  at both ends  ")},
        {QStringLiteral("list-like"), QStringLiteral("a,b;c=d")},
        {QStringLiteral("quotes"), QStringLiteral("\"q\" and \\back\\slash\\")},
        {QStringLiteral("controls"), QStringLiteral("line\nbreak\r\ttab\x01"
                                                    "a\x1f"
                                                    "F\x7f")},
        {QStringLiteral("NUL then digits"), QString(QChar(0)) + QStringLiteral("12ab")},
        {QStringLiteral("at"), QStringLiteral("@Rect(1 2 3 4)")},
        {QStringLiteral("at twice"), QStringLiteral("@@x")},
        {QStringLiteral("\u00e9t\u00e9 %20 ~"), QStringLiteral("\u65e5\u672c\u8a9e \u00e9 \U0001F600")},
        {QStringLiteral("Section/inner/key"), QStringLiteral("in a section")},
        {QStringLiteral("general/key"), QStringLiteral("a section named general")},
    };
    {
        platform::LinuxSettingsStore store(path);
        // Stored by someone else after the store read the file.
        {
            QSettings other(real, QSettings::IniFormat);
            other.setValue(QStringLiteral("Other/hand"), QStringLiteral("kept"));
            other.setValue(QStringLiteral("LimitValueMB"), QStringLiteral("400"));
        }
        for (const auto& [key, value] : written)
            store.setString(key, value);
        ASSERT_TRUE(store.synchronize()) << qPrintable(store.lastSave().detail);
    }
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    const QSettings settings(path, QSettings::IniFormat);
    platform::LinuxSettingsStore again(path);
    for (const auto& [key, value] : written) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(settings.value(key).typeId(), QMetaType::QString);
        EXPECT_EQ(settings.value(key).toString(), value);
        EXPECT_EQ(again.stringForKey(key), value);
    }
    EXPECT_EQ(again.stringForKey(QStringLiteral("Other/hand")), QStringLiteral("kept"));
    EXPECT_EQ(again.integerForKey(QStringLiteral("LimitValueMB")), 400);
    EXPECT_EQ(settings.allKeys().size(), written.size() + 2);
}

// A save that fails says the cause the system gave for the step that failed, not one guessed after
// the fact: here the file is larger than the process may write (the folder, the file and the disk
// are all fine, which a replay of the write would find).
TEST(LinuxSettingsStore, ASaveSaysTheCauseOfTheStepThatFailed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    const QByteArray stored = "[General]\nLimitValueMB=300\n";
    writeFile(path, stored);
    platform::LinuxSettingsStore store(path);
    store.setString(QStringLiteral("long"), QString(4096, u'x'));
    struct rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const struct rlimit lowered = {1024, saved.rlim_max};
    const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const bool written = store.synchronize();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(store.lastSave().cause, platform::SettingsStore::Cause::Other);
    EXPECT_EQ(store.lastSave().path, path);
    EXPECT_EQ(store.lastSave().detail, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // Left whole, and nothing left beside it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("prefs.conf")});
}

// A save puts a new file in the old one's place: the new one is whose the old one was and has its
// mode, also where root saves a user's file (a user could no longer save a file of root's). Where the
// process may not give a file away, the save still goes through, as the process's own file.
TEST(LinuxSettingsStore, ASaveKeepsTheOwnerAndModeOfTheFile)
{
    struct Row {
        const char* what;
        mode_t mode;
        bool throughLink;
        bool otherOwner;  // another user's and group's (needs root)
        bool mayGiveAway; // with root's capability to give a file away
    };
    const Row rows[] = {
        {"private", 0600, false, false, true},
        {"shared with the group, wider than a new file may be", 0664, false, false, true},
        {"through a link", 0640, true, false, true},
        // Only root may give a file to another user (the rest of the test is skipped otherwise).
        {"another user's, saved by root", 0640, false, true, true},
        {"another user's, through a link", 0604, true, true, true},
        {"another user's, where it may not be given back", 0640, false, true, false},
    };
    constexpr uid_t kOtherUser = 4242;
    constexpr gid_t kOtherGroup = 4343;
    const mode_t savedMask = ::umask(022);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.conf"));
        const QString path = row.throughLink ? dir.filePath(QStringLiteral("prefs.conf")) : real;
        const QByteArray realNative = QFile::encodeName(real);
        writeFile(real, "[General]\nLimitValueMB=300\n");
        ASSERT_EQ(::chmod(realNative.constData(), row.mode), 0);
        if (row.throughLink) {
            ASSERT_EQ(::symlink("real.conf", QFile::encodeName(path).constData()), 0);
        }
        if (row.otherOwner && ::chown(realNative.constData(), kOtherUser, kOtherGroup) != 0) {
            ::umask(savedMask);
            GTEST_SKIP() << "this process may not give a file to another user";
        }
        platform::LinuxSettingsStore store(path);
        store.setInteger(QStringLiteral("LimitValueMB"), 500);
        {
            std::optional<CapabilitiesDropped> cannotGiveAway;
            if (!row.mayGiveAway) {
                ASSERT_TRUE(cannotGiveAway.emplace(1u << CAP_CHOWN).active());
            }
            EXPECT_TRUE(store.synchronize()) << qPrintable(store.lastSave().detail);
        }
        EXPECT_EQ(platform::LinuxSettingsStore(path).integerForKey(QStringLiteral("LimitValueMB")), 500);
        EXPECT_EQ(QFileInfo(path).isSymLink(), row.throughLink);
        struct stat after = {};
        ASSERT_EQ(::stat(realNative.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, row.mode);
        const bool given = row.otherOwner && row.mayGiveAway;
        EXPECT_EQ(after.st_uid, given ? kOtherUser : ::geteuid());
        EXPECT_EQ(after.st_gid, given ? kOtherGroup : ::getegid());
    }
    ::umask(savedMask);
}

QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A save that is killed on the way (here by the file-size limit, whose signal ends a program that
// does not catch it) leaves its temporary file beside the preferences, and its lock. The next save
// removes them, and nothing else: no name that is only close, nothing of another file, nothing that
// is no regular file, and no temporary that a save still holds.
TEST(LinuxSettingsStore, ASaveRemovesWhatAKilledSaveLeftAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    const QString lock = path + QStringLiteral(".lock");
    writeFile(path, "[General]\nLimitValueMB=300\n");
    {
        platform::LinuxSettingsStore killed(path);
        killed.setString(QStringLiteral("long"), QString(4096, u'x'));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            killed.synchronize();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
    const QStringList leftByTheKilledSave = namesIn(dir.path());
    ASSERT_EQ(leftByTheKilledSave.size(), 3) << qPrintable(leftByTheKilledSave.join(u' '));
    ASSERT_TRUE(leftByTheKilledSave.contains(QStringLiteral("prefs.conf.lock")));
    makeOlder(lock, 3600 * 1000); // stale at once

    const QStringList kept = {
        QStringLiteral("prefs.conf.bak"),
        QStringLiteral("prefs.conf.saving-0123456789abcdeg"),
        QStringLiteral("prefs.conf.saving-0123456789ABCDEF"),
        QStringLiteral("prefs.conf.saving-0123456789abcde"),
        QStringLiteral("prefs.conf.saving-0123456789abcdef0"),
        QStringLiteral("other.conf.saving-0123456789abcdef"),
        QStringLiteral("xprefs.conf.saving-0123456789abcdef"),
    };
    for (const QString& name : kept)
        writeFile(dir.filePath(name), "mine");
    const QString folder = dir.filePath(QStringLiteral("prefs.conf.saving-00000000000000aa"));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + QStringLiteral("/inside"), "mine");
    const QString link = dir.filePath(QStringLiteral("prefs.conf.saving-00000000000000bb"));
    ASSERT_EQ(::symlink("prefs.conf.bak", QFile::encodeName(link).constData()), 0);
    const QString held = dir.filePath(QStringLiteral("prefs.conf.saving-00000000000000cc"));
    writeFile(held, "being written");
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    {
        platform::LinuxSettingsStore store(path);
        store.setInteger(QStringLiteral("LimitValueMB"), 500);
        HangGuard guard("the save after a killed one", 10);
        EXPECT_TRUE(store.synchronize()) << qPrintable(store.lastSave().detail);
    }
    ::close(holder);
    QStringList expected = kept;
    expected << QStringLiteral("prefs.conf") << QFileInfo(folder).fileName() << QFileInfo(link).fileName()
             << QFileInfo(held).fileName();
    expected.sort();
    EXPECT_EQ(namesIn(dir.path()).join(u' '), expected.join(u' '));
    EXPECT_EQ(platform::LinuxSettingsStore(path).integerForKey(QStringLiteral("LimitValueMB")), 500);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/inside")));
}

// A save makes its rename last: once the new file is in its place, the folder it is in is synced
// (without that, a power loss could bring back the old file). A file system that cannot sync a
// folder (EINVAL) is no failure. A sync that fails otherwise leaves the new file in place: the save
// says that, with the system's words, and not that it could not save (a full disk neither).
TEST(LinuxSettingsStore, TheFolderIsSyncedOnceTheNewFileIsInPlace)
{
    using Cause = platform::SettingsStore::Cause;
    struct Row {
        const char* what;
        bool throughLink; // the preferences are a link to a file in another folder
        int syncError;    // what the folder's sync answers
        Cause told;
    };
    const Row rows[] = {
        {"synced", false, 0, Cause::None},
        {"through a link: the folder of the file itself", true, 0, Cause::None},
        {"a file system that cannot sync a folder", false, EINVAL, Cause::None},
        {"an I/O error", false, EIO, Cause::SavedButNotSynced},
        {"a full disk, through a link", true, ENOSPC, Cause::SavedButNotSynced},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString realFolder = dir.filePath(QStringLiteral("real"));
        const QString real = realFolder + QStringLiteral("/prefs.conf");
        const QString path = row.throughLink ? dir.filePath(QStringLiteral("prefs.conf")) : real;
        writeFile(real, "[General]\nLimitValueMB=300\n");
        if (row.throughLink) {
            ASSERT_EQ(::symlink("real/prefs.conf", QFile::encodeName(path).constData()), 0);
        }
        platform::LinuxSettingsStore store(path);
        store.setInteger(QStringLiteral("LimitValueMB"), 500);

        // Each folder synced, with what its file held at that moment.
        QStringList synced;
        beforeFolderSync = [&](int fd) {
            QFile file(real);
            const bool newInPlace = file.open(QIODevice::ReadOnly) && file.readAll().contains("LimitValueMB=500");
            synced << QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget()
                          + (newInPlace ? QStringLiteral(" (new file in place)") : QStringLiteral(" (old file)"));
            return row.syncError;
        };
        const bool written = store.synchronize();
        beforeFolderSync = nullptr;

        EXPECT_EQ(written, row.told == Cause::None);
        EXPECT_EQ(store.lastSave().cause, row.told);
        if (row.told != Cause::None) {
            EXPECT_EQ(store.lastSave().path, path);
            EXPECT_EQ(store.lastSave().detail, QString::fromLocal8Bit(std::strerror(row.syncError)));
        }
        EXPECT_EQ(synced.join(u'\n').toStdString(),
                  (QFileInfo(realFolder).canonicalFilePath() + QStringLiteral(" (new file in place)")).toStdString());
        EXPECT_EQ(platform::LinuxSettingsStore(path).integerForKey(QStringLiteral("LimitValueMB")), 500);
        // Nothing left beside it, the lock included.
        EXPECT_EQ(namesIn(realFolder).join(u' ').toStdString(), "prefs.conf");
    }
}

} // namespace
