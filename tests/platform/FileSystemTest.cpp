// The Linux file-system, copy, instance-lock and quit-signal services on real files in a temporary folder.

#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/linux/LinuxQuitSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::FileStatus;
using platform::FileSystem;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QFile::encodeName(dir.path());
    }

    QByteArray path(const char* name) const { return root + '/' + name; }

    QByteArray write(const char* name, const QByteArray& bytes) const
    {
        QFile file(QFile::decodeName(path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    QTemporaryDir dir;
    QByteArray root;
};

TEST_F(FileSystemTest, StatusTellsWhatAnItemIsWithAndWithoutFollowingLinks)
{
    const QByteArray file = write("doc.ai", "12345");
    ASSERT_EQ(::mkdir(path("folder").constData(), 0755), 0);
    ASSERT_EQ(::symlink(file.constData(), path("link").constData()), 0);
    ASSERT_EQ(::symlink(path("gone").constData(), path("dangling").constData()), 0);
    ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);

    using Type = FileStatus::Type;
    struct Case {
        QByteArray path;
        Type followed;
        Type itself;
    };
    const Case cases[] = {
        {file, Type::Regular, Type::Regular},         {path("folder"), Type::Directory, Type::Directory},
        {path("link"), Type::Regular, Type::SymLink}, {path("dangling"), Type::Missing, Type::SymLink},
        {path("fifo"), Type::Other, Type::Other},     {path("missing"), Type::Missing, Type::Missing},
        {QByteArray(), Type::Missing, Type::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.constData());
        EXPECT_EQ(FileSystem::status(c.path).type, c.followed);
        EXPECT_EQ(FileSystem::linkStatus(c.path).type, c.itself);
    }
    EXPECT_EQ(FileSystem::status(path("link")).size, 5);
    EXPECT_EQ(FileSystem::linkStatus(path("missing")).size, -1);
}

TEST_F(FileSystemTest, SameFileAndRealPathSeeThroughLinksButNotThroughCopies)
{
    const QByteArray file = write("doc.ai", "same bytes");
    const QByteArray copy = write("copy.ai", "same bytes");
    ASSERT_EQ(::link(file.constData(), path("hard").constData()), 0);
    ASSERT_EQ(::symlink(file.constData(), path("soft").constData()), 0);
    ASSERT_EQ(::symlink(path("loop").constData(), path("loop").constData()), 0);

    EXPECT_TRUE(FileSystem::sameFile(file, path("hard")));
    EXPECT_TRUE(FileSystem::sameFile(file, path("soft")));
    EXPECT_FALSE(FileSystem::sameFile(file, copy));
    EXPECT_FALSE(FileSystem::sameFile(path("missing"), path("missing")));

    const QByteArray real = FileSystem::realPath(file);
    EXPECT_EQ(FileSystem::realPath(path("soft")), real);
    EXPECT_EQ(FileSystem::realPath(root + "/./sub/../doc.ai"), QByteArray()); // "sub" does not exist
    ASSERT_EQ(::mkdir(path("sub").constData(), 0755), 0);
    EXPECT_EQ(FileSystem::realPath(root + "/./sub/../doc.ai"), real);
    EXPECT_TRUE(FileSystem::realPath(path("loop")).isEmpty());
    EXPECT_TRUE(FileSystem::realPath(QByteArray()).isEmpty());
}

TEST_F(FileSystemTest, FolderEntriesKeepNameBytesAndLeaveOutDotEntries)
{
    const QByteArray latin1Name = QByteArray("caf\xe9.ai"); // not valid UTF-8
    write("a.ai", "x");
    const int fd = ::open((root + '/' + latin1Name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const std::optional<QList<QByteArray>> entries = FileSystem::folderEntries(root);
    ASSERT_TRUE(entries.has_value());
    QList<QByteArray> names = *entries;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"a.ai", latin1Name}));

    EXPECT_FALSE(FileSystem::folderEntries(path("a.ai")).has_value());
    EXPECT_FALSE(FileSystem::folderEntries(path("missing")).has_value());
    ASSERT_EQ(::mkdir(path("empty").constData(), 0755), 0);
    EXPECT_EQ(FileSystem::folderEntries(path("empty")), QList<QByteArray>());
}

TEST_F(FileSystemTest, ReadWholeFileTakesOnlyRegularFilesWithinTheLimitAndNeverWaitsOnAFifo)
{
    const QByteArray file = write("icon.icns", "0123456789");
    write("empty.icns", "");
    ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);

    EXPECT_EQ(FileSystem::readWholeFile(file, 10), QByteArray("0123456789"));
    EXPECT_FALSE(FileSystem::readWholeFile(file, 9).has_value());
    EXPECT_FALSE(FileSystem::readWholeFile(path("empty.icns"), 10).has_value());
    EXPECT_FALSE(FileSystem::readWholeFile(root, 1 << 20).has_value());
    EXPECT_FALSE(FileSystem::readWholeFile(path("missing"), 10).has_value());
    // No writer ever opens the FIFO: a blocking open would hang here.
    EXPECT_FALSE(FileSystem::readWholeFile(path("fifo"), 10).has_value());
}

TEST_F(FileSystemTest, CopyToNewFileMakesAHiddenReadableCopyOrSaysWhichStepFailed)
{
    const QByteArray source = write("ai_eps.icns", QByteArray(200 * 1024, 'e'));
    ASSERT_EQ(::chmod(source.constData(), 0600), 0);
    ASSERT_EQ(::mkdir(path("out").constData(), 0755), 0);

    const platform::CopyResult copied = platform::FileCopy::copyToNewFile(source, path("out"), "eps.icns");
    ASSERT_EQ(copied.failure, platform::CopyResult::Failure::None);
    EXPECT_TRUE(copied.copy.startsWith(path("out") + "/.eps.icns.")) << copied.copy.constData();
    QFile result(QFile::decodeName(copied.copy));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray(200 * 1024, 'e'));
    struct stat st {};
    ASSERT_EQ(::stat(copied.copy.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    const platform::CopyResult unreadable = platform::FileCopy::copyToNewFile(path("missing"), path("out"), "x");
    EXPECT_EQ(unreadable.failure, platform::CopyResult::Failure::CannotRead);
    EXPECT_FALSE(unreadable.systemError.isEmpty());
    const platform::CopyResult nowhere = platform::FileCopy::copyToNewFile(source, path("no-folder"), "x");
    EXPECT_EQ(nowhere.failure, platform::CopyResult::Failure::CannotCreate);
    EXPECT_TRUE(nowhere.copy.isEmpty());

    // Put in place over the old file in one step; a rename that cannot happen says why.
    const QByteArray destination = write("out/eps.icns", "old");
    EXPECT_TRUE(platform::FileCopy::replace(copied.copy, destination).isEmpty());
    EXPECT_EQ(FileSystem::status(destination).size, 200 * 1024);
    EXPECT_FALSE(FileSystem::status(copied.copy).exists());
    EXPECT_FALSE(platform::FileCopy::replace(path("missing"), destination).isEmpty());
    EXPECT_EQ(FileSystem::folderEntries(path("out")), QList<QByteArray>{"eps.icns"});
}

TEST_F(FileSystemTest, RemoveFileRemovesFilesAndLinksButNeverAFolder)
{
    const QByteArray file = write("doc.ai", "x");
    ASSERT_EQ(::symlink(file.constData(), path("link").constData()), 0);
    ASSERT_EQ(::mkdir(path("folder").constData(), 0755), 0);

    EXPECT_TRUE(FileSystem::removeFile(path("link")));
    EXPECT_TRUE(FileSystem::status(file).exists()); // the link went, not its target
    EXPECT_TRUE(FileSystem::removeFile(file));
    EXPECT_FALSE(FileSystem::removeFile(path("folder")));
    EXPECT_TRUE(FileSystem::status(path("folder")).isDirectory());
    EXPECT_FALSE(FileSystem::removeFile(QByteArray()));
}

using LockResult = platform::InstanceLock::Result;

struct stat itemAt(const QByteArray& path)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

// The lock file is made once and stays: taking it and letting it go never removes or replaces it,
// however old or empty it is, and a file that another start has made and locked but not written is
// left as it is.
TEST_F(FileSystemTest, InstanceLockIsHeldByOneAtATimeAndItsFileNeverGoes)
{
    const QByteArray lock = path("vornai.lock");
    platform::InstanceLock first(lock);
    platform::InstanceLock second(lock);
    ASSERT_EQ(first.tryLock(), LockResult::Locked);
    const struct stat made = itemAt(lock);
    ASSERT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(second.tryLock(), LockResult::Busy);
    EXPECT_EQ(first.tryLock(), LockResult::Locked);
    first.unlock();
    EXPECT_EQ(second.tryLock(), LockResult::Locked);
    second.unlock();
    EXPECT_EQ(itemAt(lock).st_ino, made.st_ino);

    // Made by another start an hour ago and locked, nothing written yet.
    const QByteArray beingMade = path("other.lock");
    const int fd = ::open(beingMade.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(beingMade.constData(), hourAgo), 0);
    const struct stat other = itemAt(beingMade);
    platform::InstanceLock third(beingMade);
    EXPECT_EQ(third.tryLock(), LockResult::Busy);
    EXPECT_EQ(itemAt(beingMade).st_ino, other.st_ino);
    ::close(fd);
    EXPECT_EQ(third.tryLock(), LockResult::Locked); // at once: nobody holds it any more
    EXPECT_EQ(itemAt(beingMade).st_ino, other.st_ino);
}

// The system lets go of the lock when its holder dies, and never leaves it with what the holder
// started: a program it ran, or a child forked a moment before the holder let go.
TEST_F(FileSystemTest, InstanceLockGoesWithItsHolderAndStaysWithNoOneElse)
{
    const QByteArray lock = path("vornai.lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Takes the lock, starts a program that lives on, and dies without letting go.
        platform::InstanceLock held(lock);
        const char state = held.tryLock() == LockResult::Locked ? 'L' : 'x';
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0)
            ::_exit(1);
        const pid_t program = ::fork();
        if (program == 0) {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The program's end of the pipe closes when it has started.
        ::close(started[1]);
        char none;
        (void)!::read(started[0], &none, 1);
        (void)!::write(ready[1], &program, sizeof program);
        (void)!::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    pid_t program = 0;
    char state = 0;
    ASSERT_EQ(::read(ready[0], &program, sizeof program), ssize_t(sizeof program));
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(state, 'L');
    platform::InstanceLock mine(lock);
    EXPECT_EQ(mine.tryLock(), LockResult::Busy);
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(mine.tryLock(), LockResult::Locked);
    if (program > 0)
        ::kill(program, SIGKILL); // reaped by init: it was the dead holder's child
    ASSERT_TRUE(mine.isLocked());

    const pid_t forked = ::fork();
    ASSERT_GE(forked, 0);
    if (forked == 0) {
        ::pause();
        ::_exit(0);
    }
    mine.unlock();
    platform::InstanceLock next(lock);
    EXPECT_EQ(next.tryLock(), LockResult::Locked);
    ::kill(forked, SIGKILL);
    ::waitpid(forked, nullptr, 0);
}

// Whatever no start made is dealt with at once: removed when that is safe (a link goes, never what
// it leads to), else the lock cannot be used, and what a folder holds is left alone.
TEST_F(FileSystemTest, InstanceLockRemovesWhatNoStartMadeAtOnceOrSaysItCannot)
{
    const QByteArray lock = path("vornai.lock");
    ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);
    const QByteArray elsewhere = write("elsewhere.lock", "123\nhost\nvornai\n");
    const bool root = ::geteuid() == 0; // root may open anything
    struct Row {
        const char* what;
        std::function<void()> make;
        LockResult result;
    };
    const Row rows[] = {
        {"an empty folder", [&] { ASSERT_EQ(::mkdir(lock.constData(), 0700), 0); }, LockResult::Locked},
        {"a folder that holds a file",
         [&] {
             ASSERT_EQ(::mkdir(lock.constData(), 0700), 0);
             write("vornai.lock/keep", "mine");
         },
         LockResult::Unusable},
        {"a FIFO, which would block whoever opens it", [&] { ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0); },
         LockResult::Locked},
        {"a link to a FIFO", [&] { ASSERT_EQ(::symlink(path("fifo").constData(), lock.constData()), 0); },
         LockResult::Locked},
        {"a link to a file", [&] { ASSERT_EQ(::symlink(elsewhere.constData(), lock.constData()), 0); },
         LockResult::Locked},
        {"a dangling link", [&] { ASSERT_EQ(::symlink(path("gone").constData(), lock.constData()), 0); },
         LockResult::Locked},
        {"a socket",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, lock.constData(), sizeof address.sun_path - 1);
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         LockResult::Locked},
        {"a file this user cannot read",
         [&] {
             write("vornai.lock", "");
             ASSERT_EQ(::chmod(lock.constData(), 0), 0);
         },
         LockResult::Locked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        const struct stat before = itemAt(lock);
        platform::InstanceLock instance(lock);
        EXPECT_EQ(instance.tryLock(), row.result) << qPrintable(instance.problem());
        const struct stat after = itemAt(lock);
        if (row.result == LockResult::Locked) {
            // A readable file in its place (root may read the unreadable one as it is).
            EXPECT_TRUE(S_ISREG(after.st_mode));
            EXPECT_TRUE(root || (after.st_mode & S_IRUSR));
        } else {
            EXPECT_TRUE(instance.problem().contains(QFile::decodeName(lock))) << qPrintable(instance.problem());
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(FileSystem::readWholeFile(lock + "/keep", 10), QByteArray("mine"));
            ::unlink((lock + "/keep").constData());
        }
        instance.unlock();
        if (::unlink(lock.constData()) != 0)
            ::rmdir(lock.constData());
    }
    EXPECT_TRUE(S_ISFIFO(itemAt(path("fifo")).st_mode));
    EXPECT_EQ(FileSystem::readWholeFile(elsewhere, 100), QByteArray("123\nhost\nvornai\n"));
}

// Starts that all find the same foreign item remove it once between them: one of them holds the lock
// in the end, and none removed the lock file that another had made in the meantime.
TEST_F(FileSystemTest, InstanceLockStartsThatRaceOverAForeignItemElectOne)
{
    const QByteArray lock = path("vornai.lock");
    constexpr int kThreads = 8;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0);
        std::vector<std::unique_ptr<platform::InstanceLock>> locks;
        for (int i = 0; i < kThreads; ++i)
            locks.push_back(std::make_unique<platform::InstanceLock>(lock));
        std::atomic<int> waiting{kThreads};
        std::vector<LockResult> results(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                results[i] = locks[i]->tryLock();
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(std::count(results.begin(), results.end(), LockResult::Locked), 1);
        EXPECT_EQ(std::count(results.begin(), results.end(), LockResult::Busy), kThreads - 1);
        locks.clear();
        ASSERT_EQ(::unlink(lock.constData()), 0);
        if (HasFailure())
            break;
    }
}

bool handlerIsDefault(int sig)
{
    struct sigaction current = {};
    ::sigaction(sig, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(LinuxQuitSignalsTest, EachQuitSignalReachesTheEventLoopAndStoppingRestoresTheDefaults)
{
    int quits = 0;
    {
        platform::LinuxQuitSignals watcher;
        ASSERT_TRUE(watcher.watch([&quits] { ++quits; }));
        EXPECT_TRUE(watcher.watch([] { ADD_FAILURE() << "the second handler replaced the first"; }));
        // One watcher per process: the handler writes into a single pipe.
        platform::LinuxQuitSignals second;
        EXPECT_FALSE(second.watch([] {}));

        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(sig);
            const int before = quits;
            ASSERT_EQ(::raise(sig), 0); // would end the test binary without the handler
            QDeadlineTimer deadline(10000);
            while (quits == before && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_EQ(quits, before + 1);
        }
        watcher.stopWatching();
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            EXPECT_TRUE(handlerIsDefault(sig)) << sig;

        // Watching can start again after a stop.
        EXPECT_TRUE(second.watch([] {}));
        EXPECT_FALSE(handlerIsDefault(SIGTERM));
    }
    // Going away stops watching.
    EXPECT_TRUE(handlerIsDefault(SIGTERM));
    EXPECT_EQ(quits, 3);
}

} // namespace
