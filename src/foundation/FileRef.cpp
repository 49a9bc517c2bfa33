/*
 * Builds, splits and joins paths kept as native bytes, with trailing slashes stripped when a
 * reference is made, so that "/a/b/" and "/a/b" compare equal. Every result of parent() and
 * child() goes back through that constructor and is stripped the same way. Display text is made
 * through QFile's name encoding. Kind, existence, length and resolution are asked of
 * platform::FileSystem on each call; nothing is cached.
 */
#include "foundation/FileRef.h"

#include "foundation/TextHelpers.h"
#include "platform/FileSystem.h"

#include <QFile>

namespace {

// "/a/b/" and "/a/b" name the same item; the root keeps its one slash.
QByteArray withoutTrailingSlashes(QByteArray path)
{
    // The size check keeps the root: "///" ends as "/", while "/a/b//" ends as "/a/b".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

// The empty path stays empty and so stays the none reference.
FileRef::FileRef(const QByteArray& nativePath) : native_(withoutTrailingSlashes(nativePath))
{
}

FileRef FileRef::fromPath(const QString& path)
{
    return FileRef(QFile::encodeName(path));
}

QString FileRef::path() const
{
    return QFile::decodeName(native_);
}

QByteArray FileRef::nativeName() const
{
    // The root has no name after its slash, so it names itself.
    if (native_ == "/")
        return native_;
    const qsizetype slash = native_.lastIndexOf('/');
    // "/a/b" has its last slash at 2 and gives "b"; a bare "file" gives itself.
    return slash < 0 ? native_ : native_.mid(slash + 1);
}

QString FileRef::name() const
{
    return QFile::decodeName(nativeName());
}

FileRef FileRef::parent() const
{
    if (isNull() || native_ == "/")
        return FileRef();
    const qsizetype slash = native_.lastIndexOf('/');
    if (slash < 0)
        return FileRef(); // a bare relative name has no parent we can name
    // "/a" has its only slash at 0, so its parent is the root rather than the empty path.
    if (slash == 0)
        return FileRef(QByteArrayLiteral("/"));
    return FileRef(native_.left(slash));
}

FileRef FileRef::child(const QByteArray& name) const
{
    if (isNull())
        return FileRef();
    // Avoids "//name". An empty name gives back this folder itself, because the constructor strips
    // the added slash.
    if (native_ == "/")
        return FileRef('/' + name);
    return FileRef(native_ + '/' + name);
}

FileRef FileRef::child(const QString& name) const
{
    return child(QFile::encodeName(name));
}

bool FileRef::exists() const
{
    return platform::FileSystem::status(native_).exists();
}

bool FileRef::isDirectory() const
{
    return platform::FileSystem::status(native_).isDirectory();
}

bool FileRef::isRegularFile() const
{
    return platform::FileSystem::status(native_).isRegular();
}

bool FileRef::isSymLink() const
{
    return platform::FileSystem::linkStatus(native_).isSymLink();
}

FileRef FileRef::resolved() const
{
    return FileRef(platform::FileSystem::realPath(native_));
}

qint64 FileRef::length() const
{
    return platform::FileSystem::linkStatus(native_).size;
}

QString FileRef::shellPath() const
{
    return TextHelpers::shellEscaped(path());
}
