#pragma once

// Unix socket files for tests.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A Unix socket file at a path, bound and not listening: a connection to it is refused.
// The bound descriptor, for the caller to close (the file stays); -1 when it could not be made.
inline int bindSocketFile(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connections made to a listening socket in folder and not yet closed, as the system lists them. A
// local server binds under a hidden name in the folder before it moves the file into place, so the
// folder is what the list shows.
inline int connectionsIn(const QString& folder)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Num RefCount Protocol Flags Type St Inode Path; St 01 is the listening socket itself.
        if (fields.size() == 8 && fields[5] != "01" && fields[7].startsWith(QFile::encodeName(folder) + '/'))
            ++count;
    }
    return count;
}
