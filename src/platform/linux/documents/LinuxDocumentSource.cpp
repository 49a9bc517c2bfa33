// Documents read with open(2), fstat(2) and read(2) (contract in LinuxDocumentSource.h).
#include "platform/linux/documents/LinuxDocumentSource.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Owns one descriptor from construction to destruction. Copying is deleted, so only one reader
// ever closes a given descriptor.
class FileDescriptorReader : public DocumentReader {
public:
    explicit FileDescriptorReader(int fd) : fd_(fd) {}
    ~FileDescriptorReader() override { ::close(fd_); }
    FileDescriptorReader(const FileDescriptorReader&) = delete;
    FileDescriptorReader& operator=(const FileDescriptorReader&) = delete;

    ReadOutcome read(char* into, qint64 size) override
    {
        // The descriptor was opened non-blocking, so a file with no data yet fails with EAGAIN
        // rather than waiting. A failure reports zero bytes with errno, and end of file reports
        // zero bytes with error 0.
        const ssize_t r = ::read(fd_, into, size_t(size));
        if (r < 0)
            return ReadOutcome{0, errno};
        return ReadOutcome{qint64(r), 0};
    }

    ReadOutcome length() override
    {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return ReadOutcome{0, errno};
        // The size is taken when this is called, so it can differ from what later reads return.
        return ReadOutcome{qint64(st.st_size), 0};
    }

    int descriptor() const override { return fd_; }

private:
    int fd_;
};

} // namespace

OpenedDocument LinuxDocumentSource::open(const QByteArray& path)
{
    OpenedDocument opened;
    // Non-blocking for the whole read (see the header): the reader's stall bound then ends a
    // regular file that never has data.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    // Built before the checks below, so that each early return destroys it and closes the
    // descriptor; on those paths only the error is set.
    auto reader = std::make_unique<FileDescriptorReader>(fd); // closes fd on every way out
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        opened.error = errno;
        return opened;
    }
    // A FIFO, device or directory at the path is refused with EINVAL.
    if (!S_ISREG(st.st_mode)) {
        opened.error = EINVAL;
        return opened;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    opened.reader = std::move(reader);
    return opened;
}

QByteArray LinuxDocumentSource::documentPath(const QByteArray& path)
{
    if (path.isEmpty())
        return QByteArray();
    QByteArray item = path;
    struct stat st;
    if (::lstat(item.constData(), &st) != 0)
        return QByteArray();
    // Only a symbolic link is resolved, and then stat checks its target. Any other path is
    // returned exactly as given: a regular file "a/b.ai" stays "a/b.ai". An empty, missing,
    // dangling or non-regular path gives an empty array.
    if (S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(item.constData(), nullptr);
        if (!resolved)
            return QByteArray();
        item = QByteArray(resolved);
        std::free(resolved);
        if (::stat(item.constData(), &st) != 0)
            return QByteArray();
    }
    return S_ISREG(st.st_mode) ? item : QByteArray();
}

DocumentSource& systemDocuments()
{
    // Created on the first call and shared by every later one.
    static LinuxDocumentSource source;
    return source;
}

} // namespace platform
