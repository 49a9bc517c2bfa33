// platform::FileCopy on Linux: mkostemp beside the destination, a plain read/write loop, rename(2).

#include "platform/FileCopy.h"
#include "platform/linux/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

CopyResult FileCopy::copyToNewFile(const QByteArray& source, const QByteArray& folder, const QByteArray& baseName)
{
    CopyResult result;
    QByteArray pattern = folder;
    if (!pattern.endsWith('/'))
        pattern += '/';
    // Example: folder "/a" and baseName "b" give "/a/.b.XXXXXX". mkostemp replaces the six X in
    // place, so afterwards pattern holds the real name of the hidden temporary file.
    pattern += '.' + baseName + ".XXXXXX";

    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        result.failure = CopyResult::Failure::CannotRead;
        result.systemError = systemError(errno);
        return result;
    }
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0) {
        result.failure = CopyResult::Failure::CannotCreate;
        result.systemError = systemError(errno);
        ::close(in);
        return result;
    }

    char buffer[1 << 16];
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        // A read of 0 is end of file. EINTR only retries the same read, so no bytes are lost.
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        failure = writeAll(out, buffer, got);
        if (failure)
            break;
    }
    ::close(in);
    // Only the first error is kept. Both descriptors are still closed whatever failed, so none
    // stays open.
    if (::fchmod(out, 0644) != 0 && !failure)
        failure = errno;
    if (::close(out) != 0 && !failure)
        failure = errno;
    // The half-written temporary is removed, so a failed copy leaves nothing beside the
    // destination.
    if (failure) {
        ::unlink(pattern.constData());
        result.failure = CopyResult::Failure::CannotCopy;
        result.systemError = systemError(failure);
        return result;
    }
    // The copy's path is the generated temporary name, never baseName itself.
    result.copy = pattern;
    return result;
}

QString FileCopy::replace(const QByteArray& from, const QByteArray& to)
{
    // rename(2) replaces an existing destination in one step when both are on one file system. An
    // empty string means success; otherwise the system's message is returned.
    if (::rename(from.constData(), to.constData()) != 0)
        return systemError(errno);
    return QString();
}

QString FileCopy::isFolderError()
{
    return systemError(EISDIR);
}

} // namespace platform
