#include "platform/linux/LinuxLauncher.h"

#include "platform/InfoPlist.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::linux_impl {

namespace {

LaunchResult failed(LaunchResult::Failure failure, int error = 0)
{
    LaunchResult result;
    result.failure = failure;
    if (error != 0)
        result.detail = QString::fromLocal8Bit(std::strerror(error));
    return result;
}

// Runs exe with documents [from, from + count) as its arguments, detached: 0 once the program has
// been executed, else the system's reason why it was not.
int startDetached(const QByteArray& exe, const QList<QByteArray>& documents, qsizetype from, qsizetype count)
{
    // Everything the child needs is prepared here: after fork() it may only make system calls.
    // execv() does not write to its arguments.
    QList<char*> argv;
    argv.reserve(count + 2);
    argv.append(const_cast<char*>(exe.constData()));
    for (qsizetype i = from; i < from + count; ++i)
        argv.append(const_cast<char*>(documents.at(i).constData()));
    argv.append(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        // First child: a new session, then a grandchild that init adopts, so that nothing is left
        // as a zombie of this process.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!::write(report[1], &error, sizeof error);
            }
            ::_exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2)
                ::close(null);
        }
        // Descriptors of this application do not belong to the started one.
        ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
        ::execv(argv[0], argv.data());
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// What one string of a new program's arguments or environment takes of the system's limit: its
// bytes, its NUL and its pointer.
qsizetype argumentCost(qsizetype bytes)
{
    return bytes + 1 + qsizetype(sizeof(char*));
}

} // namespace

QByteArray LinuxLauncher::bundleExecutable(const QByteArray& bundlePath, LaunchResult::Failure* failure)
{
    auto fail = [&](LaunchResult::Failure why) {
        if (failure)
            *failure = why;
        return QByteArray();
    };
    bool invalid = false;
    const QByteArray exe = mainExecutablePath(bundlePath, &invalid);
    if (exe.isEmpty())
        return fail(invalid ? LaunchResult::Failure::InvalidProgram : LaunchResult::Failure::NoProgram);
    struct stat st {};
    if (::stat(exe.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(LaunchResult::Failure::ProgramMissing);
    if (::access(exe.constData(), X_OK) != 0)
        return fail(LaunchResult::Failure::NotExecutable);
    return exe;
}

qsizetype LinuxLauncher::argumentSpace(const QByteArray& exe)
{
    // The kernel takes a quarter of the stack limit (sysconf's answer), but never more than 6 MiB
    // (three quarters of its 8 MiB stack cap) nor less than 128 KiB.
    long limit = ::sysconf(_SC_ARG_MAX);
    if (limit <= 0)
        limit = 128 * 1024;
    qsizetype space = std::min<qsizetype>(limit, 6 * 1024 * 1024);
    // What every start takes besides the documents: the environment it inherits, the program's
    // path (copied once as the file to run and once as the first argument) and the closing pointers.
    for (char** entry = environ; entry && *entry; ++entry)
        space -= argumentCost(qsizetype(std::strlen(*entry)));
    space -= argumentCost(exe.size()) + exe.size() + 1 + 2 * qsizetype(sizeof(char*));
    // Room for what the kernel's count may add beyond this one.
    space -= std::max<qsizetype>(space / 16, 4096);
    return std::max<qsizetype>(space, 0);
}

QList<qsizetype> LinuxLauncher::startSizes(const QList<QByteArray>& documents, qsizetype space)
{
    // One argument is limited on its own to 32 pages, NUL included.
    const long page = ::sysconf(_SC_PAGESIZE);
    const qsizetype argumentMax = 32 * qsizetype(page > 0 ? page : 4096);
    QList<qsizetype> sizes;
    qsizetype count = 0;
    qsizetype used = 0;
    for (const QByteArray& document : documents) {
        const qsizetype cost = argumentCost(document.size());
        // A document that fits no start goes alone, so that its failure is its own.
        const bool alone = cost > space || document.size() + 1 > argumentMax;
        if (count > 0 && (alone || used + cost > space)) {
            sizes.append(count);
            count = 0;
            used = 0;
        }
        ++count;
        used += cost;
        if (alone) {
            sizes.append(count);
            count = 0;
            used = 0;
        }
    }
    if (count > 0)
        sizes.append(count);
    return sizes;
}

LaunchResult LinuxLauncher::startInTurns(const QByteArray& exe, const QList<QByteArray>& documents, qsizetype space,
                                         const GoOn& goOn)
{
    qsizetype at = 0;
    for (const qsizetype size : startSizes(documents, space)) {
        const qsizetype end = at + size;
        while (at < end) {
            // A quit asked for meanwhile stops the starts still to come; the documents started stay open.
            if (goOn && !goOn()) {
                LaunchResult result = failed(LaunchResult::Failure::Stopped);
                result.documentsStarted = at;
                return result;
            }
            qsizetype count = end - at;
            int error = startDetached(exe, documents, at, count);
            // Should the system count more than reckoned, fewer documents go to each start.
            while (error == E2BIG && count > 1) {
                count = (count + 1) / 2;
                error = startDetached(exe, documents, at, count);
            }
            if (error != 0) {
                LaunchResult result = failed(LaunchResult::Failure::StartFailed, error);
                result.documentsStarted = at;
                return result;
            }
            at += count;
        }
    }
    LaunchResult result = LaunchResult::started();
    result.documentsStarted = documents.size();
    return result;
}

LaunchResult LinuxLauncher::openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents,
                                          const GoOn& goOn)
{
    LaunchResult::Failure failure = LaunchResult::Failure::None;
    const QByteArray exe = bundleExecutable(bundlePath, &failure);
    if (exe.isEmpty())
        return failed(failure);
    return startInTurns(exe, documents, argumentSpace(exe), goOn);
}

} // namespace platform::linux_impl
