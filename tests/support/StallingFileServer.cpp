/*
 * Runs the stalling-file-server program on a FUSE mount inside a temporary folder and takes it
 * down again. The constructor writes the content to "source" in that folder, starts the server on
 * the "mount" subfolder, and waits up to 20 s for it to report "serving". Any failure leaves the
 * reason in whyNot_. end() stops the server and detaches any mount left behind. The destructor
 * calls end() before the members are destroyed, and folder_ is destroyed last, so the mount is
 * gone before the temporary folder is removed.
 */
#include "StallingFileServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/mount.h>
#include <unistd.h>

namespace {

bool isMounted(const QString& folder)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    // In mountinfo the mount point is a field of its own between spaces, so the padded path
    // matches only a whole field.
    const QByteArray point = ' ' + QFile::encodeName(folder) + ' ';
    for (const QByteArray& line : mounts.readAll().split('\n'))
        if (line.contains(point))
            return true;
    return false;
}

} // namespace

StallingFileServer::StallingFileServer(const QString& name, const QByteArray& content) : name_(name)
{
#ifndef STALLING_FILE_SERVER
    whyNot_ = QStringLiteral("the stalling file server was not built (libfuse3-dev is missing)");
#else
    // The server mounts onto the "mount" subfolder, so that "source" stays outside the served
    // tree.
    if (!folder_.isValid() || !QDir().mkdir(folder_.filePath(QStringLiteral("mount")))) {
        whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    QFile source(folder_.filePath(QStringLiteral("source")));
    if (!source.open(QIODevice::WriteOnly) || source.write(content) != content.size()) {
        whyNot_ = QStringLiteral("the document could not be written");
        return;
    }
    source.close();
    // Merged channels, so that what the server writes to standard error reaches the failure
    // message below.
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(QStringLiteral(STALLING_FILE_SERVER),
                  {folder_.filePath(QStringLiteral("mount")), name, source.fileName()});
    QByteArray said;
    const QDeadlineTimer deadline(20'000);
    // The wait ends on "serving", on the server's exit, or at the 20 s deadline; each read waits
    // at most 100 ms, so the deadline is checked often.
    while (!said.contains("serving\n") && server_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        server_.waitForReadyRead(100);
        said += server_.readAll();
    }
    if (!said.contains("serving\n")) {
        whyNot_ = QStringLiteral("no FUSE mount could be made here (root, or /dev/fuse open to this user, is "
                                 "needed): ")
                  + QString::fromLocal8Bit(said + server_.readAll()).trimmed();
        // A server still running when the deadline passes is stopped here, together with any mount
        // it made.
        end();
    }
#endif
}

StallingFileServer::~StallingFileServer()
{
    end();
}

QString StallingFileServer::document() const
{
    return folder_.filePath(QStringLiteral("mount/") + name_);
}

void StallingFileServer::end()
{
    if (server_.state() != QProcess::NotRunning) {
        // SIGTERM lets the server unmount itself; kill is the fallback after 10 s.
        server_.terminate();
        if (!server_.waitForFinished(10'000)) {
            server_.kill();
            server_.waitForFinished(10'000);
        }
    }
    // A server that could not unmount leaves its mount behind, dead: it is detached.
    const QString mount = folder_.filePath(QStringLiteral("mount"));
    // Without a valid temporary folder the mount path means nothing, so nothing is checked.
    if (folder_.isValid() && isMounted(mount)) {
        // A lazy detach first; when that fails (it needs privilege), fusermount3 -u -z detaches
        // the mount as an ordinary user.
        if (::umount2(QFile::encodeName(mount).constData(), MNT_DETACH) != 0)
            QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mount});
    }
}
