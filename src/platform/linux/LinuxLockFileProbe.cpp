// platform::LockFileProbe on Linux: an open(2) that follows no link and never blocks.

#include "platform/LockFileProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

LockFileProbe::Access LockFileProbe::readAccess(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return Access::Readable;
    }
    return errno == EACCES ? Access::Denied : Access::Failed;
}

} // namespace platform
