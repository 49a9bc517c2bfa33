#include "analysis/FileInfo.h"

#include <QList>

#include <cerrno>

#include <sys/types.h>
#include <sys/xattr.h>

namespace FileInfo {

namespace {

#ifdef __APPLE__
constexpr char kForkAttribute[] = "com.apple.ResourceFork";
ssize_t attribute(const char* path, void* value, size_t size)
{
    return ::getxattr(path, kForkAttribute, value, size, 0, 0);
}
#else
// Linux keeps what macOS calls com.apple.ResourceFork in the user namespace.
constexpr char kForkAttribute[] = "user.com.apple.ResourceFork";
ssize_t attribute(const char* path, void* value, size_t size)
{
    return ::getxattr(path, kForkAttribute, value, size);
}
#endif

// Larger forks are not version resources; Linux caps attributes at 64 KiB anyway.
constexpr ssize_t kMaxFork = 16 << 20;

// The attribute's bytes; nothing when the file has none or it cannot be read.
std::optional<QByteArray> forkOf(const FileRef& file)
{
    const char* path = file.nativePath().constData();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = attribute(path, nullptr, 0);
        if (size < 0 || size > kMaxFork)
            return std::nullopt;
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        const ssize_t got = attribute(path, value.data(), size_t(size));
        if (got >= 0) {
            value.truncate(got);
            return value;
        }
        if (errno != ERANGE)  // it grew between the two calls: ask again
            return std::nullopt;
    }
    return std::nullopt;
}

// The fork as the dump of the macOS xattr tool reads after its line ends became blanks: every byte
// as two upper-case hex digits followed by one blank.
QByteArray dumpOf(const QByteArray& fork)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QByteArray dump(fork.size() * 3, Qt::Uninitialized);
    char* out = dump.data();
    for (const char c : fork) {
        const auto b = uchar(c);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
        *out++ = ' ';
    }
    return dump;
}

} // namespace

std::optional<ForkVersions> ResourceForkVersions(const QByteArray& fork)
{
    if (fork.isEmpty())
        return std::nullopt;
    const QByteArray dump = dumpOf(fork);

    // The marker " v." between blanks, so that it matches whole pairs only; exactly two of them.
    static const QByteArray marker = QByteArrayLiteral(" 20 76 2E ");
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = dump.indexOf(marker, from);
        if (at < 0)
            break;
        pieces.append(dump.mid(from, at - from));
        from = at + marker.size();
        if (pieces.size() > 2)
            return std::nullopt;
    }
    pieces.append(dump.mid(from));
    if (pieces.size() != 3)
        return std::nullopt;

    // The saved version ends at a blank byte, the created one at a NUL byte.
    const QByteArray saved = RegExMatchStr(pieces.at(1), QByteArrayLiteral("^.+?(?= 20)"));
    const QByteArray created = RegExMatchStr(pieces.at(2), QByteArrayLiteral("^.+?(?= 00)"));
    if (saved.contains("00") || created.contains("00"))
        return std::nullopt;
    return ForkVersions{QString::fromUtf8(QByteArray::fromHex(saved)), QString::fromUtf8(QByteArray::fromHex(created))};
}

std::optional<ForkVersions> GetResourceFork(const FileRef& file)
{
    const std::optional<QByteArray> fork = forkOf(file);
    if (!fork)
        return std::nullopt;
    return ResourceForkVersions(*fork);
}

} // namespace FileInfo
