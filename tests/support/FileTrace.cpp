/*
 * Snapshots a file's lstat data and contents so a test can compare before and after, prints a
 * snapshot in gtest failure messages, and backdates file times. Equality looks at mode, inode,
 * size, nanosecond write time and bytes, so a rewrite with the same content still differs by time
 * or inode.
 */
#include "FileTrace.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>

FileTrace FileTrace::of(const QString& path)
{
    FileTrace trace;
    // Bytes are read only for regular files; one that cannot be opened keeps empty bytes.
    trace.exists = ::lstat(QFile::encodeName(path).constData(), &trace.status) == 0;
    if (trace.exists && S_ISREG(trace.status.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            trace.bytes = file.readAll();
    }
    return trace;
}

bool FileTrace::operator==(const FileTrace& other) const
{
    if (exists != other.exists)
        return false;
    // Two missing files are equal whatever their leftover status fields hold.
    return !exists
           || (status.st_mode == other.status.st_mode && status.st_ino == other.status.st_ino
               && status.st_size == other.status.st_size && status.st_mtim.tv_sec == other.status.st_mtim.tv_sec
               && status.st_mtim.tv_nsec == other.status.st_mtim.tv_nsec && bytes == other.bytes);
}

void PrintTo(const FileTrace& trace, std::ostream* os)
{
    if (!trace.exists) {
        *os << "missing";
        return;
    }
    *os << "mode " << std::oct << trace.status.st_mode << std::dec << ", inode " << trace.status.st_ino << ", "
        << trace.status.st_size << " bytes, written " << trace.status.st_mtim.tv_sec << '.'
        << trace.status.st_mtim.tv_nsec;
    if (S_ISREG(trace.status.st_mode))
        *os << ": \"" << trace.bytes.left(80).toStdString() << (trace.bytes.size() > 80 ? "...\"" : "\"");
}

void makeOlder(const QString& path, qint64 ms)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Milliseconds since the epoch minus ms: now 1000.250 s and ms 500 give 999750, split into 999
    // s and 750000000 ns.
    const qint64 when = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - ms;
    const struct timespec then = {time_t(when / 1000), long(when % 1000) * 1000000};
    // The access time and the modification time both get the same value.
    const struct timespec times[2] = {then, then};
    // ASSERT_EQ returns only from this helper; the calling test goes on after the failure is
    // recorded.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << qPrintable(path);
}
