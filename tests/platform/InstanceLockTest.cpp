// The instance lock on real files, folders, links, FIFOs and sockets in a temporary folder, held by
// this process, by threads and by child processes.

#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"

#include "ScratchFolder.h"
#include "support/SocketFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::FileSystem;

namespace {

class InstanceLockTest : public ScratchFolder {};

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
TEST_F(InstanceLockTest, IsHeldByOneAtATimeAndItsFileNeverGoes)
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
TEST_F(InstanceLockTest, GoesWithItsHolderAndStaysWithNoOneElse)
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
TEST_F(InstanceLockTest, RemovesWhatNoStartMadeAtOnceOrSaysItCannot)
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
             const int fd = bindSocketFile(lock);
             ASSERT_GE(fd, 0);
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
TEST_F(InstanceLockTest, StartsThatRaceOverAForeignItemElectOne)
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

} // namespace
