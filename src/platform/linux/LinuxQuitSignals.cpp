#include "platform/linux/LinuxQuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};
// Raised by the handler, read by any thread (the XMP reader's wait asks pending()). Only a flag that
// is lock-free can be touched from a signal handler.
std::atomic<bool> signalPending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onQuitSignal(int)
{
    const int saved = errno;
    signalPending = true;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

LinuxQuitSignals::~LinuxQuitSignals()
{
    stopWatching();
}

bool LinuxQuitSignals::watch(std::function<void()> onQuit)
{
    if (notifier_)
        return true;
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    // A burst of signals must never block the handler: extra bytes are simply dropped.
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    onQuit_ = std::move(onQuit);
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LinuxQuitSignals::arrived);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kQuitSignals)
        ::sigaction(sig, &action, nullptr);
    return true;
}

void LinuxQuitSignals::stopWatching()
{
    if (!notifier_)
        return;
    for (int sig : kQuitSignals)
        std::signal(sig, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
    signalPending = false;
    onQuit_ = nullptr;
}

bool LinuxQuitSignals::deliverPending()
{
    if (!signalPending || !notifier_)
        return false;
    signalPending = false;
    drain();
    if (onQuit_)
        onQuit_();
    return true;
}

void LinuxQuitSignals::arrived()
{
    // The flag goes down before the bytes are taken: a signal in between leaves its byte for later.
    signalPending = false;
    // Bytes already taken by deliverPending leave nothing to hand on.
    if (drain() > 0 && onQuit_)
        onQuit_();
}

bool LinuxQuitSignals::pending()
{
    return signalPending;
}

qsizetype LinuxQuitSignals::drain()
{
    qsizetype taken = 0;
    char buffer[16];
    for (;;) {
        const ssize_t n = ::recv(signalPipe[0], buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            taken += n;
        if (n < static_cast<ssize_t>(sizeof buffer) && !(n < 0 && errno == EINTR))
            return taken;
    }
}

} // namespace platform
