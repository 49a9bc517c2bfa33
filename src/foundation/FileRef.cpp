#include "foundation/FileRef.h"

#include "foundation/TextHelpers.h"

#include <QFile>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// "/a/b/" and "/a/b" name the same item; the root keeps its one slash.
QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool statItem(const QByteArray& path, struct stat* st, bool followLink)
{
    if (path.isEmpty())
        return false;
    return (followLink ? ::stat(path.constData(), st) : ::lstat(path.constData(), st)) == 0;
}

} // namespace

FileRef::FileRef(const QByteArray& nativePath) : native_(withoutTrailingSlashes(nativePath)) {}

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
    if (native_ == "/")
        return native_;
    const qsizetype slash = native_.lastIndexOf('/');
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
        return FileRef();  // a bare relative name has no parent we can name
    if (slash == 0)
        return FileRef(QByteArrayLiteral("/"));
    return FileRef(native_.left(slash));
}

FileRef FileRef::child(const QByteArray& name) const
{
    if (isNull())
        return FileRef();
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
    struct stat st;
    return statItem(native_, &st, true);
}

bool FileRef::isDirectory() const
{
    struct stat st;
    return statItem(native_, &st, true) && S_ISDIR(st.st_mode);
}

bool FileRef::isRegularFile() const
{
    struct stat st;
    return statItem(native_, &st, true) && S_ISREG(st.st_mode);
}

bool FileRef::isSymLink() const
{
    struct stat st;
    return statItem(native_, &st, false) && S_ISLNK(st.st_mode);
}

FileRef FileRef::resolved() const
{
    if (native_.isEmpty())
        return {};
    char* path = ::realpath(native_.constData(), nullptr);
    if (!path)
        return {};
    FileRef result{QByteArray(path)};
    std::free(path);
    return result;
}

qint64 FileRef::length() const
{
    struct stat st;
    if (!statItem(native_, &st, false))
        return -1;
    return qint64(st.st_size);
}

QString FileRef::shellPath() const
{
    return TextHelpers::shellEscaped(path());
}
