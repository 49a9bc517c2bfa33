#pragma once

// Runs an action while a file's first opener is held inside open(2), with the file it asked for
// already found: the system's file-access notices (fanotify) hold an opener of a watched file until
// the watcher answers. What the action does to the path meanwhile (another file put in its place) is
// what the opener meets next, at once, without a race or a sleep.

#include <QByteArray>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>

class BeforeOpenReturns {
public:
    BeforeOpenReturns(const QByteArray& path, std::function<void()> action) : action_(std::move(action))
    {
        fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
        if (fd_ < 0)
            return;
        if (::pipe2(stop_, O_CLOEXEC) != 0
            || ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path.constData()) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        listener_ = std::thread([this] { listen(); });
    }
    ~BeforeOpenReturns()
    {
        if (listener_.joinable()) {
            (void)!::write(stop_[1], "x", 1);
            listener_.join();
        }
        for (int fd : {fd_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    BeforeOpenReturns(const BeforeOpenReturns&) = delete;
    BeforeOpenReturns& operator=(const BeforeOpenReturns&) = delete;

    // False where the notices cannot be had (they need root's CAP_SYS_ADMIN and a kernel with them).
    bool active() const { return fd_ >= 0; }
    bool ran() const { return ran_; }

private:
    void listen()
    {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0)
                continue;
            if (waits[1].revents)
                return;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            auto* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                if ((event->mask & FAN_OPEN_PERM) && !ran_.exchange(true))
                    action_();
                const fanotify_response allow = {event->fd, FAN_ALLOW};
                (void)!::write(fd_, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    std::function<void()> action_;
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<bool> ran_{false};
    std::thread listener_;
};
