// platform::FileSystem on Linux: stat/lstat, realpath, opendir, and non-blocking whole-file reads.

#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace platform {

namespace {

FileStatus statusOf(const QByteArray& path, bool followLink)
{
    FileStatus result;
    struct stat st {};
    // An empty path is answered as a missing file without asking the system.
    if (path.isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    // With followLink, stat describes the link's target; without it, lstat describes the link
    // itself. Only the lstat path can yield SymLink.
    if ((followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISREG(st.st_mode))
        result.type = FileStatus::Type::Regular;
    else if (S_ISDIR(st.st_mode))
        result.type = FileStatus::Type::Directory;
    else if (S_ISLNK(st.st_mode))
        result.type = FileStatus::Type::SymLink;
    else
        result.type = FileStatus::Type::Other;
    result.size = qint64(st.st_size);
    result.device = quint64(st.st_dev);
    result.inode = quint64(st.st_ino);
    return result;
}

} // namespace

FileStatus FileSystem::status(const QByteArray& path)
{
    return statusOf(path, true);
}

FileStatus FileSystem::linkStatus(const QByteArray& path)
{
    return statusOf(path, false);
}

bool FileSystem::sameFile(const QByteArray& a, const QByteArray& b)
{
    const FileStatus sa = status(a);
    const FileStatus sb = status(b);
    // Both must exist and links are followed, so a link and its target count as the same file,
    // while two missing paths do not.
    return sa.exists() && sb.exists() && sa.device == sb.device && sa.inode == sb.inode;
}

QByteArray FileSystem::realPath(const QByteArray& path)
{
    if (path.isEmpty())
        return {};
    // With a null buffer, realpath allocates the result, which is copied and then freed. A missing
    // path or component gives an empty array.
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

std::optional<QList<QByteArray>> FileSystem::folderEntries(const QByteArray& path)
{
    if (path.isEmpty())
        return std::nullopt;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return std::nullopt;
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // "." and ".." are skipped. The names stay in readdir's order, unsorted.
        if (name == "." || name == "..")
            continue;
        names.append(name);
    }
    ::closedir(dir);
    return names;
}

QByteArray FileSystem::currentFolder()
{
    // The buffer starts at PATH_MAX and doubles on ERANGE until it passes 1 MiB. Copying from
    // constData stops at the first NUL, dropping the unused zeros.
    QByteArray buffer(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), size_t(buffer.size())))
            return QByteArray(buffer.constData());
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<QByteArray> FileSystem::readWholeFile(const QByteArray& path, qint64 maxBytes)
{
    // Opened non-blocking: a FIFO or a device answers at once instead of holding the caller.
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    // Only a regular file with a size from 1 to maxBytes is read, so an empty file gives nullopt.
    // Reading follows fstat's size, and a file that shrank meanwhile ends short and gives nullopt
    // too.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= maxBytes) {
        QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        if (done == bytes.size())
            result = bytes;
    }
    ::close(fd);
    return result;
}

std::optional<QByteArray> FileSystem::readSystemFile(const QByteArray& path, qint64 maxBytes)
{
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    // Reads to end of file instead of trusting the size, which suits files such as those under
    // /proc that stat as 0 bytes. It starts as an empty value, so an empty file gives an empty
    // array rather than nullopt.
    std::optional<QByteArray> result = QByteArray();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Example: with maxBytes 10000, a first read of 8192 fits, and a second of 5000 brings the
        // total to 13192, so the result is dropped. A non-blocking FIFO with no data fails its
        // read the same way.
        if (n < 0 || result->size() + n > maxBytes) {
            result.reset();
            break;
        }
        if (n == 0)
            break;
        result->append(buffer, n);
    }
    ::close(fd);
    return result;
}

bool FileSystem::removeFile(const QByteArray& path)
{
    // An empty path is refused without calling unlink.
    return !path.isEmpty() && ::unlink(path.constData()) == 0;
}

} // namespace platform
