// The XMP toolkit's readings in a process of their own (contract in LinuxXmpReaderProcess.h).
#include "platform/linux/LinuxXmpReaderProcess.h"

#include "platform/linux/xmpreader/ReaderProtocol.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// How often a waiting read looks at its cancel flag and for a quit request.
constexpr int kLookMs = 20;

// Ends the child for good and takes its exit, so that no zombie is left.
void endChild(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool childHasEnded(pid_t pid)
{
    int status = 0;
    pid_t got;
    do
        got = ::waitpid(pid, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    return got == pid || (got < 0 && errno == ECHILD);
}

} // namespace

LinuxXmpReaderProcess::LinuxXmpReaderProcess(QByteArray program, XmpReaderLimits limits) : program_(std::move(program)), limits_(limits)
{
}

LinuxXmpReaderProcess::~LinuxXmpReaderProcess()
{
    end();
}

QByteArray LinuxXmpReaderProcess::besideThisProgram()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return QByteArray();
    QByteArray path(self, int(n));
    return path.left(path.lastIndexOf('/') + 1) + "vornai-xmpreader";
}

void LinuxXmpReaderProcess::stopWhen(bool (*stop)())
{
    stop_.store(stop);
}

void LinuxXmpReaderProcess::end()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    endLocked();
}

pid_t LinuxXmpReaderProcess::readerProcess() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return pid_;
}

void LinuxXmpReaderProcess::endLocked()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    if (pid_ > 0)
        endChild(pid_);
    pid_ = -1;
}

bool LinuxXmpReaderProcess::start()
{
    if (program_.isEmpty())
        return false;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], xmpreader::kSocketDescriptor);
    // Descriptors someone left without close-on-exec (a library, a harness) stay here.
    posix_spawn_file_actions_addclosefrom_np(&actions, xmpreader::kSocketDescriptor + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const QByteArray memory = QByteArray::number(limits_.memoryBytes);
    const QByteArray seconds = QByteArray::number(limits_.processorSeconds);
    char* argv[] = {const_cast<char*>(program_.constData()), const_cast<char*>("--memory"),
                    const_cast<char*>(memory.constData()), const_cast<char*>("--processor-seconds"),
                    const_cast<char*>(seconds.constData()), nullptr};
    char* environment[] = {nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program_.constData(), &actions, &attributes, argv, environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        return false;
    }
    pid_ = pid;
    socket_ = pair[0];
    return true;
}

bool LinuxXmpReaderProcess::send(int descriptor)
{
    xmpreader::Request request;
    cmsghdr* c = CMSG_FIRSTHDR(&request.message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &descriptor, sizeof(int));
    ssize_t sent;
    do
        sent = ::sendmsg(socket_, &request.message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == 1;
}

bool LinuxXmpReaderProcess::stopped(const std::atomic<bool>* cancelled) const
{
    if (cancelled && cancelled->load())
        return true;
    bool (*stop)() = stop_.load();
    return stop && stop();
}

ToolkitReading LinuxXmpReaderProcess::awaitReply(const std::atomic<bool>* cancelled)
{
    ToolkitReading reading;
    QByteArray reply;
    qint64 expected = xmpreader::kReplyHeader;
    while (reply.size() < expected) {
        if (stopped(cancelled)) {
            reading.outcome = ToolkitReading::Outcome::Stopped;
            return reading;
        }
        pollfd watch{socket_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, kLookMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[64 * 1024];
        const ssize_t n = ::recv(socket_, buffer, size_t(std::min<qint64>(qint64(sizeof buffer), expected - reply.size())),
                                 MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            break; // the reader has ended: a limit, a crash
        reply.append(buffer, int(n));
        if (expected == xmpreader::kReplyHeader && reply.size() == expected) {
            quint32 length = 0;
            for (int i = 0; i < 4; ++i)
                length |= quint32(uchar(reply[1 + i])) << (8 * i);
            if (length > xmpreader::kMostValue)
                break;
            expected += length;
        }
    }
    if (reply.size() < expected) {
        // A reader that ended while a stop was asked for was stopped, whatever ended it.
        reading.outcome = stopped(cancelled) ? ToolkitReading::Outcome::Stopped : ToolkitReading::Outcome::Failed;
        return reading;
    }
    switch (xmpreader::Answer(reply[0])) {
    case xmpreader::Answer::Value:
        reading.outcome = ToolkitReading::Outcome::Value;
        reading.value = reply.mid(xmpreader::kReplyHeader);
        break;
    case xmpreader::Answer::NoValue: reading.outcome = ToolkitReading::Outcome::NoValue; break;
    case xmpreader::Answer::ToolkitError: reading.outcome = ToolkitReading::Outcome::ToolkitError; break;
    case xmpreader::Answer::TooLong: reading.outcome = ToolkitReading::Outcome::Failed; break;
    default: reading.outcome = ToolkitReading::Outcome::Failed; break;
    }
    return reading;
}

ToolkitReading LinuxXmpReaderProcess::creatorTool(int descriptor, const std::atomic<bool>* cancelled)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ToolkitReading reading;
    reading.outcome = ToolkitReading::Outcome::Failed;
    if (descriptor < 0)
        return reading;
    // A reader that has ended between two documents (killed from outside) is replaced once.
    if (pid_ > 0 && childHasEnded(pid_)) {
        pid_ = -1;
        endLocked();
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pid_ < 0 && !start())
            return reading;
        if (send(descriptor))
            break;
        endLocked();
        if (attempt == 1)
            return reading;
    }
    reading = awaitReply(cancelled);
    if (reading.outcome != ToolkitReading::Outcome::Value && reading.outcome != ToolkitReading::Outcome::NoValue)
        endLocked();
    return reading;
}

LinuxXmpReaderProcess& linuxXmpReaderProcess()
{
    static LinuxXmpReaderProcess reader;
    return reader;
}

XmpReaderProcess& systemXmpReaderProcess()
{
    return linuxXmpReaderProcess();
}

} // namespace platform
