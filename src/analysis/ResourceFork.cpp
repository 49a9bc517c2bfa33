#include "analysis/FileInfo.h"

#include "platform/ExtendedAttributes.h"

#include <QList>

namespace FileInfo {

namespace {

// Larger forks are not version resources; Linux caps attributes at 64 KiB anyway.
constexpr qsizetype kMaxFork = 16 << 20;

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

std::optional<ForkVersions> GetResourceFork(const FileRef& file, platform::ExtendedAttributes& attributes)
{
    const std::optional<QByteArray> fork = attributes.read(file.nativePath(), "com.apple.ResourceFork", kMaxFork);
    if (!fork)
        return std::nullopt;
    return ResourceForkVersions(*fork);
}

std::optional<ForkVersions> GetResourceFork(const FileRef& file)
{
    return GetResourceFork(file, platform::systemAttributes());
}

} // namespace FileInfo
