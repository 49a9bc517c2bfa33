#include "platform/linux/X11DisplayProbe.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::x11 {

std::optional<QByteArray> refusalOfDisplay(const QByteArray& displayName)
{
    // A refusal is a few hundred bytes at most: the pipe holds it without a reader.
    int caught[2];
    if (::pipe2(caught, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::nullopt;
    std::fflush(stderr);
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved < 0 || ::dup2(caught[1], STDERR_FILENO) < 0) {
        if (saved >= 0)
            ::close(saved);
        ::close(caught[0]);
        ::close(caught[1]);
        return std::nullopt;
    }
    xcb_connection_t* connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    const bool refused = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(caught[1]);

    QByteArray reason;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(caught[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            reason.append(buffer, n);
    ::close(caught[0]);
    reason = reason.trimmed();
    // A server that lets the process in, or no server at all (libxcb then says nothing).
    if (!refused || reason.isEmpty())
        return std::nullopt;
    return reason;
}

} // namespace platform::x11
