#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
namespace platform {
class InstanceLock;
} // namespace platform

// One running instance per user. A later start hands its request (documents, Preferences, or just
// "come to the front") to the running instance over a per-user local socket and exits; a start that
// finds no instance listening becomes the running instance itself. The running instance stops
// accepting before it starts the versions at the end of its run, so a request either joins the run
// or is turned away, and the start that was turned away becomes the next running instance. An
// instance that stays after its run (for a window asked for during it) listens again at once.
//
// Only the holder of the instance lock (vornai.lock beside the socket) listens, and it holds the lock
// for as long as it listens: so a start that holds the lock knows that nobody listens and may remove a
// socket left behind, and a start that can neither connect nor have the lock (an instance starting,
// or ending and answering the starts that reached it) tries again until the lock is free.
//
// A hand-over takes two steps. The start sends its request; the instance answers "ready" (or turns
// it away); the start then commits, and the instance acts on the request only once the commit is
// read, and says so. A start that hears nothing for a while gives up before committing, closes the
// connection and keeps its documents: the instance, stopped or busy meanwhile, later finds no commit
// and does nothing. Once committed, the documents are the instance's unless it turns them away or
// closes without a word.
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
    // Failed (with the reason) when neither was possible: at once when the lock cannot be used at all
    // (something at its path that is not ours and cannot be removed), else when the holder of the
    // lock has not answered for about ten seconds (stopped, or far too busy).
    Role elect(const Request& request, QString* error = nullptr);

    // The running instance: a request that arrived. Answer true when it was taken.
    std::function<bool(const Request&)> onRequest;
    // Whether requests are still taken (false turns them away, e.g. once a quit was asked for).
    std::function<bool()> isAccepting;
    // Asked when stopAccepting(true) has answered its starts, before the lock goes: true when the
    // instance stays the running one after all (a request it took keeps it up). It then listens again.
    std::function<bool()> keepListening;

    bool isListening() const;

    // Stops listening, answers the starts that reached it (their requests taken with `accepting`, or
    // turned away; a start that does not commit in a short while is turned away), then lets the
    // instance lock go. Later calls do nothing. Taking requests, it listens again instead when
    // keepListening says so, and stops for good only at a later call.
    void stopAccepting(bool accepting);

    // The instance lock of this user, beside the socket.
    static QString lockPath();

    // The wire format, public for tests.
    static QByteArray encode(const Request& request);
    // Parses one complete message from the front of buffer. 1: done (removed from buffer), 0: more
    // bytes needed, -1: not a request.
    static int decode(QByteArray& buffer, Request* request);

private:
    // Where a start's hand-over stands.
    struct Peer {
        QByteArray buffer;
        Request request;
        bool ready = false; // "ready" was sent: only the commit is awaited
    };

    void adopt(QLocalSocket* socket);
    bool accepting() const;
    // Reads what the start sent and takes the next step. `last`: no more waiting for it.
    void advance(QLocalSocket* socket, bool last);
    void finish(QLocalSocket* socket, char reply);

    std::unique_ptr<platform::InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
    QHash<QLocalSocket*, Peer> peers_;
    bool stopped_ = false;
    bool closing_ = false;          // answering the starts that reached it before the lock goes
    bool closingAccepting_ = false; // and whether their requests are taken
};
