/*
 * Builds fake application bundles and runs test processes on Linux. Property lists come as XML or
 * binary: the binary form is made either through libplist or by hand, to control nesting, shared
 * references, counts of 15 or more and UTF-16 strings. icns files wrap PNGs made with QImage.
 * AppRoot lays out bundles under its temporary directory with Contents/MacOS and Info.plist, and
 * the install helpers put executables or shell scripts into them. RunningProcess starts a child by
 * spawn, or by fork with dropped credentials, waits until /proc shows the new image, and kills and
 * reaps the child when it is stopped or destroyed.
 */
#include "CatalogueFixtures.h"

#include "foundation/FileRef.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <plist/plist.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace CatalogueFixtures {

namespace {

QByteArray xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Creates missing parent folders first. A file that can't be opened aborts the test run through
// qFatal.
void writeFile(const QByteArray& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(QFile::decodeName(path)).absolutePath());
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", path.constData());
    file.write(bytes);
}

QByteArray canonical(const QByteArray& path)
{
    return FileRef(path).resolved().nativePath();
}

// readlink does not terminate the buffer, so the byte count sizes the result. An error gives an
// empty array.
QByteArray readLink(const QByteArray& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

} // namespace

QByteArray makePlist(const PlistKeys& keys, PlistFormat format)
{
    if (format == PlistFormat::Binary) {
        // libplist allocates the serialized bytes. They are copied into the QByteArray and
        // released with libplist's own free function, and only then is the tree freed.
        plist_t dict = plist_new_dict();
        for (const auto& [key, value] : keys)
            plist_dict_set_item(dict, key.toUtf8().constData(), plist_new_string(value.toUtf8().constData()));
        char* data = nullptr;
        uint32_t length = 0;
        plist_to_bin(dict, &data, &length);
        QByteArray bytes(data, static_cast<qsizetype>(length));
        plist_to_bin_free(data);
        plist_free(dict);
        return bytes;
    }
    // Laid out as the applications write it: the key line, then a tab and the string on the next.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : keys)
        xml += "\t<key>" + xmlEscaped(key) + "</key>\n\t<string>" + xmlEscaped(value) + "</string>\n";
    xml += "</dict>\n</plist>\n";
    return xml;
}

QByteArray makeNestedXmlPlist(const PlistKeys& keys, int levels)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : keys)
        xml += "\t<key>" + xmlEscaped(key) + "</key>\n\t<string>" + xmlEscaped(value) + "</string>\n";
    xml += "\t<key>Nest</key>\n";
    // Each level is an array holding only the next one, and the innermost array is empty: two
    // levels give <array><array></array></array>.
    xml += QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels);
    xml += "\n</dict>\n</plist>\n";
    return xml;
}

QByteArray makeNestedBinaryPlist(const PlistKeys& keys, int levels, int refs)
{
    auto bigEndian = [](QByteArray& out, quint64 value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
    };
    auto ascii = [&](QByteArray& out, const QByteArray& text) {
        // Strings shorter than 15 bytes keep their length in the marker's low nibble. Longer ones
        // set the nibble to 15 and follow it with an integer object.
        if (text.size() < 15) {
            out += char(0x50 | text.size());
        } else {
            out += char(0x5f);
            out += char(0x12); // the length follows as a four-byte integer
            bigEndian(out, quint64(text.size()), 4);
        }
        out += text;
    };
    QList<QByteArray> names;
    QList<QByteArray> values;
    for (const auto& [key, value] : keys) {
        names.append(key.toLatin1());
        values.append(value.toLatin1());
    }
    names.append("Nest");
    // Objects: 0 the top dictionary, 1.. its keys, then the values of the string keys, then the
    // arrays of the chain (the first one is the value of "Nest"). Offsets and references are four
    // bytes wide.
    const quint64 entries = quint64(names.size());
    const quint64 firstValue = 1 + entries;
    const quint64 firstArray = firstValue + quint64(values.size());
    QByteArray out = "bplist00";
    QList<quint64> offsets;
    offsets.append(out.size());
    // The dictionary marker holds the entry count in its low nibble. It is followed by all key
    // references, then all value references.
    out += char(0xd0 | int(entries)); // fewer than 15 entries
    for (quint64 i = 0; i < entries; ++i)
        bigEndian(out, 1 + i, 4);
    for (quint64 i = 0; i < entries; ++i)
        bigEndian(out, i + 1 < entries ? firstValue + i : firstArray, 4);
    for (const QByteArray& name : names) {
        offsets.append(out.size());
        ascii(out, name);
    }
    for (const QByteArray& value : values) {
        offsets.append(out.size());
        ascii(out, value);
    }
    for (int level = 0; level < levels; ++level) {
        offsets.append(out.size());
        if (level == levels - 1) {
            out += char(0xa0);
        } else {
            // Each non-final array refers refs times to the same next array. A reader that expands
            // every reference therefore meets the innermost array refs^(levels-1) times: refs 3
            // and levels 4 give 27.
            out += char(0xa0 | refs); // fewer than 15 references
            for (int r = 0; r < refs; ++r)
                bigEndian(out, firstArray + quint64(level) + 1, 4);
        }
    }
    const quint64 table = quint64(out.size());
    for (quint64 offset : offsets)
        bigEndian(out, offset, 4);
    // The trailer holds six unused bytes, the two widths, then the object count, the top object's
    // index and the offset table's position, each of these last three eight bytes wide.
    out += QByteArray(6, '\0');
    out += char(4); // offset width
    out += char(4); // reference width
    bigEndian(out, quint64(offsets.size()), 8);
    bigEndian(out, 0, 8); // the top object
    bigEndian(out, table, 8);
    return out;
}

QByteArray makeRawBinaryPlist(const PlistKeys& keys, bool utf16)
{
    auto bigEndian = [](QByteArray& out, quint64 value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
    };
    auto string = [&](QByteArray& out, const QString& text) {
        const int marker = utf16 ? 0x60 : 0x50;
        // text.size() counts UTF-16 units. That is the character count in the UTF-16 form and the
        // byte count in the one-byte form, where each unit keeps only its low byte.
        if (text.size() < 15) {
            out += char(marker | int(text.size()));
        } else {
            out += char(marker | 0x0f);
            out += char(0x12); // the length follows as a four-byte integer
            bigEndian(out, quint64(text.size()), 4);
        }
        for (const QChar c : text) {
            if (utf16)
                bigEndian(out, c.unicode(), 2);
            else
                out += char(c.unicode() & 0xff);
        }
    };
    // Objects: 0 the dictionary, then the keys, then the values; offsets and references four bytes.
    const quint64 n = quint64(keys.size());
    QByteArray out = "bplist00";
    QList<quint64> offsets{quint64(out.size())};
    // Counts of 15 or more move into a following four-byte integer, as string lengths do.
    if (n < 15) {
        out += char(0xd0 | int(n));
    } else {
        out += char(0xdf);
        out += char(0x12);
        bigEndian(out, n, 4);
    }
    // References 1..n name the keys and n+1..2n name the values, matching the order in which the
    // objects are written below. For n 2 the references are 1, 2, 3, 4.
    for (quint64 i = 0; i < 2 * n; ++i)
        bigEndian(out, 1 + i, 4);
    for (const auto& key : keys) {
        offsets.append(quint64(out.size()));
        string(out, key.first);
    }
    for (const auto& key : keys) {
        offsets.append(quint64(out.size()));
        string(out, key.second);
    }
    const quint64 table = quint64(out.size());
    for (quint64 offset : offsets)
        bigEndian(out, offset, 4);
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(4);
    bigEndian(out, quint64(offsets.size()), 8);
    bigEndian(out, 0, 8);
    bigEndian(out, table, 8);
    return out;
}

QByteArray makePng(const QColor& colour, int size)
{
    // Makes a square ARGB image filled with one colour and encodes it as PNG into memory.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray makeIcns(const QColor& colour, const QList<int>& sizes)
{
    auto bigEndian32 = [](QByteArray& out, quint32 value) {
        for (int i = 3; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
    };
    QByteArray entries;
    for (int size : sizes) {
        // The element types that hold a PNG of that many pixels.
        const char* type = size <= 16    ? "icp4"
                           : size <= 32  ? "icp5"
                           : size <= 64  ? "icp6"
                           : size <= 128 ? "ic07"
                                         : "ic08";
        const QByteArray png = makePng(colour, size);
        entries += type;
        bigEndian32(entries, quint32(8 + png.size()));
        entries += png;
    }
    QByteArray out = "icns";
    // The file length likewise counts its own eight-byte header.
    bigEndian32(out, quint32(8 + entries.size()));
    return out + entries;
}

AppRoot::AppRoot() = default;

QByteArray AppRoot::path() const
{
    return QFile::encodeName(dir_.path());
}

QByteArray AppRoot::addBundle(const QString& folder, const QString& bundleName, const PlistKeys& keys,
                              PlistFormat format)
{
    // An empty folder puts the bundle straight under the root. The returned path is the bundle
    // directory itself.
    QByteArray bundle = path();
    if (!folder.isEmpty())
        bundle += '/' + folder.toUtf8();
    bundle += '/' + bundleName.toUtf8();
    QDir().mkpath(QFile::decodeName(bundle + "/Contents/MacOS"));
    writeInfoPlist(bundle, makePlist(keys, format));
    return bundle;
}

QByteArray AppRoot::addIllustrator(const QString& folder, const QString& version, PlistFormat format)
{
    PlistKeys keys{{QStringLiteral("CFBundleExecutable"), QStringLiteral("Adobe Illustrator")}};
    // Without a version, the Info.plist holds only the executable key.
    if (!version.isEmpty())
        keys.append({QStringLiteral("Adobe Product Version"), version});
    return addBundle(folder, QStringLiteral("Adobe Illustrator.app"), keys, format);
}

QByteArray AppRoot::addPhotoshop(const QString& folder, const QString& bundleName, const QString& version,
                                 PlistFormat format)
{
    PlistKeys keys{{QStringLiteral("CFBundleExecutable"), QStringLiteral("Adobe Photoshop")}};
    // This version goes under CFBundleVersion, not the key addIllustrator uses.
    if (!version.isEmpty())
        keys.append({QStringLiteral("CFBundleVersion"), version});
    return addBundle(folder, bundleName, keys, format);
}

void writeInfoPlist(const QByteArray& bundlePath, const QByteArray& bytes)
{
    writeFile(bundlePath + "/Contents/Info.plist", bytes);
}

void writeResource(const QByteArray& bundlePath, const QString& name, const QByteArray& bytes)
{
    writeFile(bundlePath + "/Contents/Resources/" + name.toUtf8(), bytes);
}

QByteArray installExecutable(const QByteArray& bundlePath, const QByteArray& name, const QByteArray& source)
{
    const QByteArray exe = bundlePath + "/Contents/MacOS/" + name;
    QDir().mkpath(QFile::decodeName(bundlePath + "/Contents/MacOS"));
    // QFile::copy won't overwrite an existing file, so an earlier copy is removed first. A failed
    // copy aborts the run.
    QFile::remove(QFile::decodeName(exe));
    if (!QFile::copy(QFile::decodeName(source), QFile::decodeName(exe)))
        qFatal("cannot copy %s", source.constData());
    ::chmod(exe.constData(), 0755);
    return exe;
}

QByteArray installScript(const QByteArray& bundlePath, const QByteArray& name, const QByteArray& script)
{
    const QByteArray exe = bundlePath + "/Contents/MacOS/" + name;
    // The script runs under /bin/sh because of the shebang line prepended here.
    writeFile(exe, "#!/bin/sh\n" + script);
    ::chmod(exe.constData(), 0755);
    return exe;
}

namespace {

// The program's path followed by its arguments, as exec wants them; the bytes stay in all.
QList<char*> argumentVector(QList<QByteArray>& all)
{
    // The pointers come from non-const arrays, so they stay valid only while all lives. The list
    // ends with the null pointer that exec needs.
    QList<char*> argv;
    for (QByteArray& arg : all)
        argv.append(arg.data());
    argv.append(nullptr);
    return argv;
}

// The exec is under way once fork or spawn returned; waits until /proc shows the new image.
void waitForImage(pid_t pid, const QByteArray& exe)
{
    // Polls every 5 ms and gives up without reporting after 5 s. Until the exec completes, /proc
    // shows the parent's executable for a forked child.
    const QByteArray wanted = canonical(exe);
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    QElapsedTimer timer;
    timer.start();
    while (readLink(link) != wanted && timer.elapsed() < 5000)
        QThread::msleep(5);
}

} // namespace

std::unique_ptr<RunningProcess> RunningProcess::start(const QByteArray& exe, const QList<QByteArray>& args)
{
    QList<QByteArray> all{exe};
    all += args;
    QList<char*> argv = argumentVector(all);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, and any non-zero result means
    // no child was started.
    if (::posix_spawn(&pid, exe.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return nullptr;
    std::unique_ptr<RunningProcess> process(new RunningProcess(pid));
    waitForImage(pid, exe);
    return process;
}

std::unique_ptr<RunningProcess> RunningProcess::startAs(const QByteArray& exe, uid_t uid, gid_t gid,
                                                        const QList<QByteArray>& args)
{
    QList<QByteArray> all{exe};
    all += args;
    QList<char*> argv = argumentVector(all);
    // The program is opened before fork, with the parent's rights, and the child executes it
    // through this descriptor after dropping its credentials. O_CLOEXEC keeps the descriptor out
    // of the new image.
    const int program = ::open(exe.constData(), O_RDONLY | O_CLOEXEC);
    if (program < 0)
        return nullptr;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Supplementary groups and group ids are dropped while the child still has privilege, and
        // the user id last, since after setresuid it could no longer change them. Any failure, or
        // a return from fexecve, ends the child with status 127 through _exit, which skips atexit
        // handlers and stdio flushing inherited from the parent.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0)
            ::fexecve(program, argv.data(), environ);
        ::_exit(127);
    }
    ::close(program);
    if (pid < 0)
        return nullptr;
    std::unique_ptr<RunningProcess> process(new RunningProcess(pid));
    waitForImage(pid, exe);
    return process;
}

bool RunningProcess::alive() const
{
    if (pid_ <= 0)
        return false;
    siginfo_t info{};
    // WNOWAIT leaves the child reapable for waitForExit. With WNOHANG, a child that hasn't changed
    // state leaves si_pid at 0, which counts as alive. A waitid error counts as not alive.
    return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

RunningProcess::~RunningProcess()
{
    // Kills and reaps the child, so no zombie outlives the object.
    stop();
}

bool RunningProcess::stop()
{
    if (pid_ <= 0)
        return true;
    ::kill(pid_, SIGKILL);
    return waitForExit(5000);
}

bool RunningProcess::waitForExit(int timeoutMs)
{
    if (pid_ <= 0)
        return true;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for. In either case pid_ becomes -1, so
        // later calls to stop and waitForExit return true at once and alive returns false.
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            pid_ = -1;
            return true;
        }
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(5);
    }
}

} // namespace CatalogueFixtures
