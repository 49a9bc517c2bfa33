#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// What the layers above ask of the file system about an item by its path: what it is, which file it
// is, where its links lead, what a folder holds, and small whole-file reads. Paths are native bytes.
// Nothing here blocks on a FIFO or a device.
namespace platform {

struct FileStatus {
    enum class Type { Missing, Regular, Directory, SymLink, Other };
    Type type = Type::Missing;
    qint64 size = -1; // -1 when missing
    // Together they name the file, whatever path reaches it.
    quint64 device = 0;
    quint64 inode = 0;
    // Why it is missing: the system's error number (ENOENT, ENAMETOOLONG, ...), 0 when it is there.
    int error = 0;

    bool exists() const { return type != Type::Missing; }
    bool isRegular() const { return type == Type::Regular; }
    bool isDirectory() const { return type == Type::Directory; }
    bool isSymLink() const { return type == Type::SymLink; }
};

class FileSystem {
public:
    // The item a link leads to (a dangling link is missing).
    static FileStatus status(const QByteArray& path);
    // The item itself, a link as a link.
    static FileStatus linkStatus(const QByteArray& path);
    // True when both paths lead to one existing file (the same link target or hard link included).
    static bool sameFile(const QByteArray& a, const QByteArray& b);
    // The path with every link and "." or ".." resolved; empty when it cannot be resolved
    // (missing, dangling link, loop).
    static QByteArray realPath(const QByteArray& path);
    // The names in a folder, without "." and ".."; nothing when it cannot be read.
    static std::optional<QList<QByteArray>> folderEntries(const QByteArray& path);
    // The process's current folder; empty when it cannot be had.
    static QByteArray currentFolder();
    // The whole of a regular, non-empty file of at most maxBytes; nothing for anything else.
    static std::optional<QByteArray> readWholeFile(const QByteArray& path, qint64 maxBytes);
    // The whole of a file that the system makes up as it is read (under /proc), whose size says
    // nothing; nothing when it cannot be read or holds more than maxBytes.
    static std::optional<QByteArray> readSystemFile(const QByteArray& path, qint64 maxBytes);
    // Removes a file or link (never a folder); true when it did.
    static bool removeFile(const QByteArray& path);
};

} // namespace platform
