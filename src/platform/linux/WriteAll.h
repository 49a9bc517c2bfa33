#pragma once

#include <QtGlobal>

#include <cerrno>
#include <unistd.h>

namespace platform {

// write(2) until all size bytes are out, through short writes and interruptions: 0, or the error
// that stopped it.
inline int writeAll(int fd, const char* data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

} // namespace platform
