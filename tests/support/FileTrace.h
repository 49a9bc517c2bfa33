#pragma once

// Telling that nothing touched a file, and making a file look older than it is.

#include <QByteArray>
#include <QString>

#include <ostream>
#include <sys/stat.h>

// What a test needs to see of a file to tell that nothing touched it: whether it is there, its
// kind, inode, size and time of last write, and a regular file's bytes. A link is looked at, not
// followed.
struct FileTrace {
    bool exists = false;
    struct stat status = {};
    QByteArray bytes;

    static FileTrace of(const QString& path);
    bool operator==(const FileTrace& other) const;
};

// Readable in a failure.
void PrintTo(const FileTrace& trace, std::ostream* os);

// Sets the times a file was last read and written to that many milliseconds ago (a link itself, not
// its target). A failure fails the test.
void makeOlder(const QString& path, qint64 ms);
