#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// A file or folder by its path. The path is kept as the bytes the file system has, so that names
// that are not valid UTF-8 survive every round trip; path() and name() are for showing and
// comparing only. A default-made reference is "none".
class FileRef {
public:
    FileRef() = default;
    explicit FileRef(const QByteArray& nativePath);
    static FileRef fromPath(const QString& path);

    bool isNull() const { return native_.isEmpty(); }
    const QByteArray& nativePath() const { return native_; }
    QString path() const; // decoded for display
    QByteArray nativeName() const;
    QString name() const;   // last component, decoded for display
    FileRef parent() const; // none for the root or a none reference
    FileRef child(const QByteArray& nativeName) const;
    FileRef child(const QString& name) const;

    // These look at the item itself (lstat) unless said otherwise.
    bool exists() const;        // follows a link: a dangling link does not exist
    bool isDirectory() const;   // follows a link
    bool isRegularFile() const; // follows a link
    bool isSymLink() const;
    // The item with every link and "." or ".." in its path resolved (realpath); none when it
    // cannot be resolved (missing, dangling link, loop).
    FileRef resolved() const;
    qint64 length() const; // -1 when it cannot be had

    // The path with every character special to a POSIX shell escaped by a backslash. For showing and
    // for the comparisons that are defined on it; never run through a shell.
    QString shellPath() const;

    bool operator==(const FileRef& other) const { return native_ == other.native_; }
    bool operator!=(const FileRef& other) const { return native_ != other.native_; }

private:
    QByteArray native_;
};

Q_DECLARE_METATYPE(FileRef)
