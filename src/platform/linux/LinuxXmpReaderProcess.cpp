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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// How often a waiting read looks at its cancel flag and for a quit request.
constexpr int kLookMs = 20;
// How long a reader that closed its socket at start is given to end by itself, so that its exit says why.
constexpr int kEndingMs = 1000;

// How long a reader told to end is waited for before its exit is left to be taken later: a read
// that a file server has taken and never answers outlives SIGKILL until the server goes.
constexpr int kEndWaitMs = 200;

// Takes the child's exit if it has come; true then (or when it is no child any more).
bool reap(pid_t pid, int* status = nullptr)
{
    int taken = 0;
    pid_t got;
    do
        got = ::waitpid(pid, &taken, WNOHANG);
    while (got < 0 && errno == EINTR);
    if (status)
        *status = taken;
    return got == pid || (got < 0 && errno == ECHILD);
}

// Whether the child has ended, leaving its exit to be taken: until then its process group cannot
// be another's.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    int got;
    do
        got = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    while (got < 0 && errno == EINTR);
    return got < 0 ? errno == ECHILD : info.si_pid == pid;
}

// Ends the reader and whatever it started (its process group), and takes its exit if it comes
// within a moment; false when it has not come.
bool endGroup(pid_t pid, int* status = nullptr)
{
    ::kill(-pid, SIGKILL);
    for (int waited = 0;; waited += 5) {
        if (reap(pid, status))
            return true;
        if (waited >= kEndWaitMs)
            return false;
        ::usleep(5'000);
    }
}

// The errors of a start that say the program itself is not there or not one that can be run, as
// opposed to a machine short of processes or memory for the moment.
bool isTheProgramsFault(int error)
{
    switch (error) {
    case ENOENT:
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EISDIR:
    case ETXTBSY:
    case ELIBBAD:
        return true;
    default:
        return false;
    }
}

bool isFolder(const QByteArray& path)
{
    struct stat status{};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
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

void LinuxXmpReaderProcess::endLocked(int* status)
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    if (pid_ > 0 && !endGroup(pid_, status))
        ending_.push_back(pid_);
    pid_ = -1;
    takeEndedExits();
}

void LinuxXmpReaderProcess::takeEndedExits()
{
    std::erase_if(ending_, [](pid_t pid) { return reap(pid); });
}

QList<pid_t> LinuxXmpReaderProcess::endingReaders() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return QList<pid_t>(ending_.begin(), ending_.end());
}

LinuxXmpReaderProcess::Start LinuxXmpReaderProcess::start(const std::atomic<bool>* cancelled)
{
    fault_.program = program_;
    if (program_.isEmpty()) {
        fault_.kind = XmpReaderFault::Kind::NotStarted;
        fault_.error = ENOENT;
        return Start::Unusable;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return Start::Failed;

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
        if (!isTheProgramsFault(spawned))
            return Start::Failed;
        fault_.kind = XmpReaderFault::Kind::NotStarted;
        // A folder cannot be executed: that is what to say of it, not that permission is denied.
        fault_.error = spawned == EACCES && isFolder(program_) ? EISDIR : spawned;
        return Start::Unusable;
    }
    pid_ = pid;
    socket_ = pair[0];
    return awaitGreeting(cancelled);
}

LinuxXmpReaderProcess::Start LinuxXmpReaderProcess::awaitGreeting(const std::atomic<bool>* cancelled)
{
    const Clock::time_point until = Clock::now() + limits_.readyWithin;
    std::size_t have = 0;
    while (have < xmpreader::kGreetingLength) {
        // A byte at a time: a program that says something else is known at once.
        char said = 0;
        switch (receive(&said, 1, cancelled, until)) {
        case Wait::Got:
            if (said != xmpreader::kGreeting[have]) {
                endLocked();
                fault_.kind = XmpReaderFault::Kind::NotTheReader;
                return Start::Unusable;
            }
            ++have;
            break;
        case Wait::Stopped: endLocked(); return Start::Stopped;
        case Wait::TimedOut: {
            endLocked();
            fault_.kind = XmpReaderFault::Kind::Silent;
            const auto ms = limits_.readyWithin.count();
            fault_.seconds = int(std::max<long long>(1, (ms + 999) / 1000));
            return Start::Unusable;
        }
        case Wait::Ended:
            if (have > 0) {
                endLocked();
                fault_.kind = XmpReaderFault::Kind::NotTheReader;
                return Start::Unusable;
            }
            return endedAtStart();
        }
    }
    return Start::Ready;
}

LinuxXmpReaderProcess::Start LinuxXmpReaderProcess::endedAtStart()
{
    // Its exit says why, if it ends by itself soon; one that only closed its socket is no reader.
    bool ended = false;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kEndingMs);
    while (!(ended = hasEnded(pid_)) && Clock::now() < until)
        ::usleep(kLookMs * 1000);
    int status = 0;
    endLocked(&status);
    if (!ended) {
        fault_.kind = XmpReaderFault::Kind::NotTheReader;
        return Start::Unusable;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == xmpreader::kExitSetUp) {
        fault_.kind = XmpReaderFault::Kind::SetUpFailed;
    } else {
        fault_.kind = XmpReaderFault::Kind::EndedAtStart;
        fault_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        fault_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return Start::Unusable;
}

bool LinuxXmpReaderProcess::send(int descriptor)
{
    xmpreader::Request request;
    ++serial_;
    xmpreader::putWord(request.bytes + 1, serial_);
    cmsghdr* c = CMSG_FIRSTHDR(&request.message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &descriptor, sizeof(int));
    ssize_t sent;
    // A reader that has gone must not end this process with SIGPIPE.
    do
        sent = ::sendmsg(socket_, &request.message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(xmpreader::kRequestLength);
}

bool LinuxXmpReaderProcess::holdsUnasked() const
{
    pollfd watch{socket_, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0;
}

bool LinuxXmpReaderProcess::stopped(const std::atomic<bool>* cancelled) const
{
    if (cancelled && cancelled->load())
        return true;
    bool (*stop)() = stop_.load();
    return stop && stop();
}

LinuxXmpReaderProcess::Wait LinuxXmpReaderProcess::receive(char* into, std::size_t size,
                                                           const std::atomic<bool>* cancelled, Clock::time_point until)
{
    std::size_t have = 0;
    while (have < size) {
        if (stopped(cancelled))
            return Wait::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return Wait::TimedOut;
        pollfd watch{socket_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, int(std::min<long long>(kLookMs, left)));
        if (ready < 0 && errno != EINTR)
            return Wait::Ended;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(socket_, into + have, size - have, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return Wait::Ended; // the reader has ended: a limit, a crash
        have += std::size_t(n);
    }
    return Wait::Got;
}

ToolkitReading LinuxXmpReaderProcess::awaitReply(const std::atomic<bool>* cancelled, std::chrono::milliseconds deadline)
{
    ToolkitReading reading;
    reading.outcome = ToolkitReading::Outcome::Failed;
    const Clock::time_point until = Clock::now() + deadline;
    const auto failed = [&](Wait wait) {
        // A reader that ended while a stop was asked for was stopped, whatever ended it.
        if (wait == Wait::Stopped || stopped(cancelled))
            reading.outcome = ToolkitReading::Outcome::Stopped;
        return reading;
    };
    char header[xmpreader::kReplyHeader];
    if (const Wait wait = receive(header, sizeof header, cancelled, until); wait != Wait::Got)
        return failed(wait);
    const auto answer = xmpreader::Answer(header[0]);
    const std::uint32_t serial = xmpreader::word(header + 1);
    const std::uint32_t length = xmpreader::word(header + 5);
    // A reply to another request, or out of the protocol, is no answer to this one: the reader is
    // ended with the document's failure, before anything of it can be taken for a later answer.
    const bool known = answer == xmpreader::Answer::Value || answer == xmpreader::Answer::NoValue
                       || answer == xmpreader::Answer::ToolkitError || answer == xmpreader::Answer::TooLong;
    if (!known || serial != serial_ || length > xmpreader::kMostValue || (answer != xmpreader::Answer::Value && length != 0))
        return reading;
    QByteArray value(qsizetype(length), Qt::Uninitialized);
    if (const Wait wait = receive(value.data(), std::size_t(length), cancelled, until); wait != Wait::Got)
        return failed(wait);
    switch (answer) {
    case xmpreader::Answer::Value:
        reading.outcome = ToolkitReading::Outcome::Value;
        reading.value = value;
        break;
    case xmpreader::Answer::NoValue: reading.outcome = ToolkitReading::Outcome::NoValue; break;
    case xmpreader::Answer::ToolkitError: reading.outcome = ToolkitReading::Outcome::ToolkitError; break;
    case xmpreader::Answer::TooLong: reading.outcome = ToolkitReading::Outcome::Failed; break;
    }
    return reading;
}

ToolkitReading LinuxXmpReaderProcess::creatorTool(int descriptor, const std::atomic<bool>* cancelled,
                                                  std::chrono::milliseconds deadline)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ToolkitReading reading;
    reading.outcome = ToolkitReading::Outcome::Failed;
    if (fault_.kind != XmpReaderFault::Kind::None) {
        reading.outcome = ToolkitReading::Outcome::ReaderUnusable;
        reading.fault = fault_;
        return reading;
    }
    if (descriptor < 0)
        return reading;
    // A reader that has ended between two documents (killed from outside) is replaced once; so is
    // one that has said something no request asked for.
    if (pid_ > 0 && (hasEnded(pid_) || holdsUnasked()))
        endLocked();
    else
        takeEndedExits();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pid_ < 0) {
            switch (start(cancelled)) {
            case Start::Ready: break;
            case Start::Stopped: reading.outcome = ToolkitReading::Outcome::Stopped; return reading;
            case Start::Failed: return reading;
            case Start::Unusable:
                reading.outcome = ToolkitReading::Outcome::ReaderUnusable;
                reading.fault = fault_;
                reading.fault.firstMet = true;
                return reading;
            }
        }
        if (send(descriptor))
            break;
        endLocked();
        if (attempt == 1)
            return reading;
    }
    reading = awaitReply(cancelled, deadline);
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
