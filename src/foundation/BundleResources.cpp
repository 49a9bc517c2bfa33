#include "foundation/BundleResources.h"

#include "foundation/FileRef.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Copies source to a new hidden file next to destination; answers that file, or none with a reason.
FileRef copyToTemporary(const FileRef& source, const FileRef& destination, QString* reason)
{
    const FileRef folder = destination.parent();
    if (source.isNull() || destination.isNull() || folder.isNull()) {
        *reason = QStringLiteral("No file to copy.");
        return FileRef();
    }
    if (!source.isRegularFile()) {
        *reason = QStringLiteral("%1 is not a file.").arg(source.path());
        return FileRef();
    }
    QByteArray pattern = folder.nativePath();
    if (!pattern.endsWith('/'))
        pattern += '/';
    pattern += '.' + destination.nativeName() + ".XXXXXX";

    const int in = ::open(source.nativePath().constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *reason = QStringLiteral("Cannot read %1: %2").arg(source.path(), systemError(errno));
        return FileRef();
    }
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0) {
        *reason = QStringLiteral("Cannot write in %1: %2").arg(folder.path(), systemError(errno));
        ::close(in);
        return FileRef();
    }
    const FileRef temporary(pattern);

    char buffer[1 << 16];
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        for (ssize_t written = 0; written < got && !failure;) {
            const ssize_t put = ::write(out, buffer + written, size_t(got - written));
            if (put < 0 && errno != EINTR)
                failure = errno;
            else if (put > 0)
                written += put;
        }
        if (failure)
            break;
    }
    ::close(in);
    if (::fchmod(out, 0644) != 0 && !failure)
        failure = errno;
    if (::close(out) != 0 && !failure)
        failure = errno;
    if (failure) {
        ::unlink(temporary.nativePath().constData());
        *reason = QStringLiteral("Cannot copy %1 to %2: %3").arg(source.path(), destination.path(), systemError(failure));
        return FileRef();
    }
    return temporary;
}

} // namespace

QString copyFile(const FileRef& source1, const FileRef& destination1, const FileRef& source2,
                 const FileRef& destination2)
{
    // Both copies are written beside their destinations first and put in place only when both are
    // complete, so that a failure never leaves one old and one new file, nor a half-written one.
    QString reason;
    // A file cannot be renamed onto a folder: found only at the second rename, the first would
    // already be replaced.
    for (const FileRef* destination : {&destination1, &destination2}) {
        struct stat st;
        if (!destination->isNull() && ::lstat(destination->nativePath().constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return QStringLiteral("Cannot replace %1: %2").arg(destination->path(), systemError(EISDIR));
    }
    const FileRef temporary1 = copyToTemporary(source1, destination1, &reason);
    if (temporary1.isNull())
        return reason;
    const FileRef temporary2 = copyToTemporary(source2, destination2, &reason);
    if (temporary2.isNull()) {
        ::unlink(temporary1.nativePath().constData());
        return reason;
    }
    if (::rename(temporary1.nativePath().constData(), destination1.nativePath().constData()) != 0) {
        reason = QStringLiteral("Cannot replace %1: %2").arg(destination1.path(), systemError(errno));
        ::unlink(temporary1.nativePath().constData());
        ::unlink(temporary2.nativePath().constData());
        return reason;
    }
    if (::rename(temporary2.nativePath().constData(), destination2.nativePath().constData()) != 0) {
        reason = QStringLiteral("Cannot replace %1: %2").arg(destination2.path(), systemError(errno));
        ::unlink(temporary2.nativePath().constData());
        return reason;
    }
    return QString();
}

namespace {

bool gLoaded = false;
QByteArray gPermaText;

} // namespace

QByteArray Setting()
{
    if (gLoaded)
        return gPermaText;
    gLoaded = true;  // a missing picture is not looked for again
    QFile file(QStringLiteral(":/pictures/setting.svg"));
    if (file.open(QIODevice::ReadOnly))
        gPermaText = file.readAll();
    return gPermaText;
}
