/*
 * Builds the documents the analysis tests read and writes them to disk. Folder wraps one temporary
 * directory: it writes whole files through QFile or sparse ones through POSIX open, ftruncate and
 * pwrite, and returns FileRef values made from its paths. The free functions build byte images in
 * memory, such as line-joined PostScript heads, XMP packets, DOS EPS and PSD containers and a fork
 * blob, which tests then pass to write. setFork and fingerprint work on the resource-fork extended
 * attribute of a file that already exists, so write must come first.
 */
#include "DocumentFixtures.h"

#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace docfix {

Folder::Folder()
{
    // If the QTemporaryDir could not be created, the constructor throws, so no test goes on with
    // paths in a folder that does not exist.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
}

FileRef Folder::ref(const QString& name) const
{
    return FileRef::fromPath(dir_.filePath(name));
}

FileRef Folder::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(dir_.filePath(name));
    // A short write fails just like a failed open. Truncate lets a rewrite under the same name, as
    // the equivalence tests do each round, replace longer earlier contents.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture");
    return ref(name);
}

FileRef Folder::sparse(const QString& name, qint64 length, const QList<std::pair<qint64, QByteArray>>& pieces) const
{
    const FileRef file = ref(name);
    // POSIX calls are used instead of QFile so ftruncate can set the length and leave the
    // unwritten range as a hole, rather than writing zero bytes.
    const int fd = ::open(file.nativePath().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create fixture");
    // ok stays true only if the truncate and every pwrite succeed in full. Once one fails, later
    // pieces are skipped, and the descriptor is closed before the throw.
    bool ok = ::ftruncate(fd, length) == 0;
    for (const auto& [offset, bytes] : pieces)
        ok = ok && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write fixture");
    return file;
}

QByteArray lines(const QStringList& list, const QByteArray& lineEnd)
{
    QByteArray out;
    for (const QString& line : list)
        out += line.toUtf8() + lineEnd;
    return out;
}

QByteArray xmpPacket(const QString& creatorTool, bool attributeForm)
{
    QByteArray description;
    if (attributeForm) {
        description = "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\""
                      + creatorTool.toUtf8() + "\"/>";
    } else {
        description = "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                      "   <xmp:CreatorTool>"
                      + creatorTool.toUtf8()
                      + "</xmp:CreatorTool>\n"
                        "  </rdf:Description>";
    }
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n  "
           + description
           + "\n </rdf:RDF>\n"
             "</x:xmpmeta>\n"
             "<?xpacket end=\"r\"?>";
}

QByteArray illustratorHead(const QString& creator, const QString& ai8, const QByteArray& lineEnd, bool eps)
{
    // The EPS flag changes only the first line. The title and bounding-box lines always sit
    // between the creator line and the version line, so the two markers never touch.
    QStringList list{eps ? QStringLiteral("%!PS-Adobe-3.0 EPSF-3.0") : QStringLiteral("%!PS-Adobe-3.0")};
    if (!creator.isEmpty())
        list << QStringLiteral("%%Creator: ") + creator;
    list << QStringLiteral("%%Title: (drawing)") << QStringLiteral("%%BoundingBox: 0 0 100 100");
    if (!ai8.isEmpty())
        list << QStringLiteral("%%AI8_CreatorVersion: ") + ai8;
    list << QStringLiteral("%%EndComments");
    return lines(list, lineEnd);
}

namespace {

// Overwrites four bytes starting at at, lowest byte first, so out must already be at least at + 4
// long. Example: v = 30 writes 1E 00 00 00.
void putLittle32(QByteArray& out, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Highest byte first: 0x0424 is appended as 04 24.
void appendBig16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8)).append(char(v & 0xFF));
}

// Shifts of 24, 16, 8 and 0 append the highest byte first: 1 becomes 00 00 00 01.
void appendBig32(QByteArray& out, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

} // namespace

QByteArray dosEps(const QByteArray& postscript)
{
    // The header is 30 bytes, so the PostScript section starts right after it. That is why 30 is
    // stored as its offset at byte 4 and its size at byte 8, while bytes 12 to 27 stay zero.
    QByteArray header(30, '\0');
    header[0] = char(0xC5);
    header[1] = char(0xD0);
    header[2] = char(0xD3);
    header[3] = char(0xC6);
    putLittle32(header, 4, 30); // PostScript section
    putLittle32(header, 8, quint32(postscript.size()));
    header[28] = char(0xFF); // no checksum
    header[29] = char(0xFF);
    return header + postscript;
}

QByteArray psd(const QByteArray& xmp)
{
    QByteArray out("8BPS");
    appendBig16(out, 1);             // version
    out.append(QByteArray(6, '\0')); // reserved
    appendBig16(out, 3);             // channels
    appendBig32(out, 1);             // height
    appendBig32(out, 1);             // width
    appendBig16(out, 8);             // depth
    appendBig16(out, 3);             // RGB
    appendBig32(out, 0);             // colour mode data

    // One resource block holds the signature, the id, a two-byte empty name, the data length, then
    // the data padded to an even size. Example: a 1,001-byte packet gets a length field of 1,001
    // and one pad byte.
    QByteArray resource("8BIM");
    appendBig16(resource, 0x0424);
    resource.append(QByteArray(2, '\0')); // empty name, padded
    appendBig32(resource, quint32(xmp.size()));
    resource.append(xmp);
    if (xmp.size() % 2)
        resource.append('\0');
    // The section length counts the pad byte, while the length inside the block keeps the unpadded
    // size.
    appendBig32(out, quint32(resource.size()));
    out.append(resource);

    appendBig32(out, 0); // layers and masks
    appendBig16(out, 0); // raw image data
    // After the zero layer length and the zero compression field come three zero bytes, one per
    // channel of the single pixel.
    out.append(QByteArray(3, '\0'));
    return out;
}

bool setFork(const FileRef& file, const QByteArray& fork)
{
    // Returns false when setxattr fails, for example on a file system without user attributes;
    // errno then gives the reason.
    return ::setxattr(file.nativePath().constData(), "user.com.apple.ResourceFork", fork.constData(),
                      size_t(fork.size()), 0)
           == 0;
}

QByteArray forkWithVersions(const QByteArray& saved, const QByteArray& created)
{
    // The bytes before and after the text are copied as given. Only the version strings vary:
    // saved first, created second, each after " v.", with a zero byte after the created one.
    QByteArray fork = QByteArray::fromHex("0000010000000120000000200000001E");
    fork += QByteArray(8, '\0');
    fork += QByteArray(" v.") + saved + ' ' + "(c) Adobe " + QByteArray(" v.") + created + '\0';
    fork += QByteArray::fromHex("00000000");
    return fork;
}

QByteArray fingerprint(const FileRef& file)
{
    // A file that cannot be opened adds no bytes instead of failing, and a missing attribute (n of
    // -1) adds nothing. The hash therefore changes when either the data or the fork changes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QFile f(file.path());
    if (f.open(QIODevice::ReadOnly))
        hash.addData(&f);
    char fork[65536];
    const ssize_t n = ::getxattr(file.nativePath().constData(), "user.com.apple.ResourceFork", fork, sizeof fork);
    if (n >= 0)
        hash.addData(QByteArrayView(fork, n));
    return hash.result();
}

} // namespace docfix
