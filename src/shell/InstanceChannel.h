#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// One running instance per user. A later start hands its request (documents, Preferences, or just
// "come to the front") to the running instance over a per-user local socket and exits; a start that
// finds no instance listening becomes the running instance itself. The running instance stops
// accepting before it starts the versions at the end of its run, so a request either joins the run
// or is turned away, and the start that was turned away becomes the next running instance.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    enum class Command : quint8 { Open = 1, Activate = 2, Preferences = 3 };
    struct Request {
        Command command = Command::Activate;
        QList<QByteArray> paths; // absolute, native bytes
    };
    enum class Role { Forwarded, Primary, Failed };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket of this user: a file in the per-user runtime folder (none without that folder).
    static QString serverName();

    // Hands the request to the running instance, or starts listening as the running instance.
    // Failed (with the reason) only when neither was possible.
    Role elect(const Request& request, QString* error = nullptr);

    // The running instance: a request that arrived. Answer true when it was taken.
    std::function<bool(const Request&)> onRequest;
    // Whether requests are still taken (false turns them away, e.g. once a quit was asked for).
    std::function<bool()> isAccepting;

    bool isListening() const;

    // Stops listening. Requests that already arrived complete are handled with `accepting`
    // (taken, or turned away); incomplete ones are turned away. Later calls do nothing.
    void stopAccepting(bool accepting);

    // Removes the lock file at lockPath when its owner cannot be read (no such content, unreadable,
    // or not a file at all); true when it removed one. A start that is still writing its lock holds
    // it locked from the moment it made it, and such a lock is left alone. Public for tests.
    static bool clearUnreadableLock(const QString& lockPath);

    // The wire format, public for tests.
    static QByteArray encode(const Request& request);
    // Parses one complete message from the front of buffer. 1: done (removed from buffer), 0: more
    // bytes needed, -1: not a request.
    static int decode(QByteArray& buffer, Request* request);

private:
    void adopt(QLocalSocket* socket);
    void serve(QLocalSocket* socket, bool accepting);

    QLocalServer* server_ = nullptr;
    QList<QLocalSocket*> sockets_;
    bool stopped_ = false;
};
