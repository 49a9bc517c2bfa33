#pragma once

// A document on a file server that takes every request of the XMP reader and never answers it
// (stalling-file-server, StallingFileServerMain.cpp): the reader then cannot be ended, not even by
// SIGKILL, until the server goes. Everyone else reads the document as usual. Needs a FUSE mount:
// root, or /dev/fuse open to this user.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class StallingFileServer {
public:
    // Serves content as name; waits until it is served or the server gave up.
    StallingFileServer(const QString& name, const QByteArray& content);
    ~StallingFileServer();
    StallingFileServer(const StallingFileServer&) = delete;
    StallingFileServer& operator=(const StallingFileServer&) = delete;

    // Empty while it serves; else why it does not (for a skipped test).
    const QString& whyNot() const { return whyNot_; }
    // The served document's path.
    QString document() const;
    // Ends the server and its mount: the requests it held end with an error.
    void end();

private:
    QTemporaryDir folder_;
    QString name_;
    QProcess server_;
    QString whyNot_;
};
