// A write past the file-size limit, in a process that took the limit's signal in hand, and in a
// program that process starts.

#include "platform/linux/FileSizeLimit.h"
#include "platform/linux/WriteAll.h"

#include "ScratchFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileSizeLimit : public ScratchFolder {};

// The write fails with EFBIG and the process goes on; a program it starts meets the limit as any
// program does (its signal ends it), not with the signal ignored. In a child process, so that the
// test program's own limit and signal stay as they are.
TEST_F(FileSizeLimit, AWritePastItFailsAndAProgramStartedKeepsTheDefault)
{
    const QByteArray ours = path("ours"), theirs = path("theirs");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::failWritesPastTheFileSizeLimit();
        struct rlimit limit = {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int fd = ::open(ours.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int error = platform::writeAll(fd, "0123456789abcdef", 16);
        if (error != EFBIG)
            ::_exit(1);
        const pid_t program = ::fork();
        if (program == 0) {
            ::execl("/bin/sh", "sh", "-c", "printf 0123456789abcdef > \"$0\"", theirs.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program || !WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ)
            ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: our write did not fail with EFBIG; 2: the program started did not "
                                         "meet the limit's signal";
    EXPECT_EQ(QFile(QFile::decodeName(ours)).size(), 10);
}

} // namespace
