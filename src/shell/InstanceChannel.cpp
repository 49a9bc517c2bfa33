#include "shell/InstanceChannel.h"

#include "platform/InstanceLock.h"
#include "platform/RuntimeFolder.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QVariant>

namespace {

constexpr quint32 kMagic = 0x564F524E; // "VORN"
// 2: the hand-over in two steps (ready, commit).
constexpr quint8 kVersion = 2;
constexpr quint32 kMaxMessageBytes = 64u * 1024u * 1024u;
constexpr char kReady = 'R';
constexpr char kCommit = 'K';
constexpr char kAccepted = 'A';
constexpr char kTurnedAway = 'C';

// How long a start waits for a word from the holder of the lock (an answer to its request, or the
// socket to connect to) before it gives up and opens its documents itself. An instance answers from
// its event loop, or while it ends; only a stopped or hung one, or one far too busy (a document that
// takes this long to read), makes a start wait this long.
constexpr int kUnansweredMs = 9 * 1000;
// After its commit a start waits at least this long for the instance to say that it took it.
constexpr int kCommittedMs = 1000;
// A start never tries longer than this in all, however often it is turned away.
constexpr int kElectionTimeoutMs = 60 * 1000;
// Between tries: short, since an ending instance lets go of the lock soon after it closed.
constexpr int kRetryMs = 10;
// How long an ending instance waits for the starts that reached it to send their request and commit.
// A live start does both at once; one that does not is turned away and tries again.
constexpr int kClosingMs = 500;

// This user's private runtime folder; empty when there is none. Never a folder that others can
// write to: a socket of theirs there would be handed this user's documents.
using platform::runtimeFolder;

enum class HandOver { Taken, Committed, TurnedAway, Dropped, Unanswered };

// Waits until the instance has said something, closed, or the deadline passed. The byte, or 0.
char awaitAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(qBound<qint64>(qint64(1), deadline.remainingTime(), qint64(1000))));
    char answer = 0;
    if (socket.bytesAvailable() >= 1)
        socket.getChar(&answer);
    return answer;
}

// One hand-over to a connected instance, after which the socket is closed.
HandOver handOver(QLocalSocket& socket, const QByteArray& message, const QDeadlineTimer& unanswered)
{
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState && !unanswered.hasExpired())
        socket.waitForBytesWritten(int(qBound<qint64>(qint64(1), unanswered.remainingTime(), qint64(1000))));
    const char ready = awaitAnswer(socket, unanswered);
    if (ready == 0 && socket.state() == QLocalSocket::ConnectedState) {
        // Given up before the commit: closed, so that the instance never acts on the request.
        socket.abort();
        return HandOver::Unanswered;
    }
    if (ready == kTurnedAway)
        return HandOver::TurnedAway;
    if (ready != kReady)
        return HandOver::Dropped;

    // From here on the documents are the instance's, unless it turns them away or closes unheard.
    socket.write(&kCommit, 1);
    socket.flush();
    const QDeadlineTimer committed(qMax<qint64>(unanswered.remainingTime(), kCommittedMs));
    const char answer = awaitAnswer(socket, committed);
    if (answer == kAccepted)
        return HandOver::Taken;
    if (answer == kTurnedAway)
        return HandOver::TurnedAway;
    if (answer == 0 && socket.state() == QLocalSocket::ConnectedState)
        return HandOver::Committed; // stopped right after "ready": it reads the commit when it goes on
    return HandOver::Dropped;
}

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent)
{
}

InstanceChannel::~InstanceChannel()
{
    if (server_)
        server_->close();
    // Only once nobody listens any more.
    lock_.reset();
}

QString InstanceChannel::serverName()
{
    return runtimeFolder() + QStringLiteral("/vornai.socket");
}

QString InstanceChannel::lockPath()
{
    return runtimeFolder() + QStringLiteral("/vornai.lock");
}

bool InstanceChannel::isListening() const
{
    return server_ && server_->isListening();
}

QByteArray InstanceChannel::encode(const Request& request)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kMagic << kVersion << quint8(request.command) << quint32(request.paths.size());
        for (const QByteArray& path : request.paths)
            out << path;
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << quint32(body.size());
    message.append(body);
    return message;
}

int InstanceChannel::decode(QByteArray& buffer, Request* request)
{
    if (buffer.size() < 4)
        return 0;
    quint32 length = 0;
    {
        QDataStream in(buffer.left(4));
        in >> length;
    }
    if (length > kMaxMessageBytes)
        return -1;
    if (quint64(buffer.size()) < 4 + quint64(length))
        return 0;
    const QByteArray body = buffer.mid(4, length);
    buffer.remove(0, 4 + length);

    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    quint8 version = 0, command = 0;
    in >> magic >> version >> command >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || command < 1 || command > 3
        || count > length)
        return -1;
    Request parsed;
    parsed.command = Command(command);
    for (quint32 i = 0; i < count; ++i) {
        QByteArray path;
        in >> path;
        if (in.status() != QDataStream::Ok)
            return -1;
        parsed.paths.append(path);
    }
    if (!in.atEnd())
        return -1;
    if (request)
        *request = parsed;
    return 1;
}

InstanceChannel::Role InstanceChannel::elect(const Request& request, QString* error)
{
    if (runtimeFolder().isEmpty()) {
        if (error)
            *error = QStringLiteral("there is no private runtime folder for the socket");
        return Role::Failed;
    }
    const QString name = serverName();
    if (!lock_)
        lock_ = std::make_unique<platform::InstanceLock>(QFile::encodeName(lockPath()));
    const QByteArray message = encode(request);
    const QDeadlineTimer deadline(kElectionTimeoutMs);
    // Renewed by every answer: only the silence of one holder of the lock counts, never the time
    // spent while one instance after another ends and the next begins.
    QDeadlineTimer unanswered(kUnansweredMs);
    QString lastProblem;

    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(qBound<qint64>(qint64(1), unanswered.remainingTime(), qint64(1000))))) {
            switch (handOver(socket, message, unanswered)) {
            case HandOver::Taken:
            case HandOver::Committed: return Role::Forwarded;
            case HandOver::Unanswered:
                // No start can have the lock while it holds it: the documents are opened here.
                if (error)
                    *error = QStringLiteral("the running instance of Vorn Ai does not answer");
                return Role::Failed;
            case HandOver::TurnedAway:
            case HandOver::Dropped:
                // That instance is ending: it lets the lock go once it has answered its starts.
                lastProblem = QStringLiteral("the running instance of Vorn Ai is shutting down");
                unanswered.setRemainingTime(kUnansweredMs);
                break;
            }
        } else {
            lastProblem = socket.errorString();
            switch (lock_->tryLock()) {
            case platform::InstanceLock::Result::Unusable:
                // No start can have it, so none listens: waiting would change nothing.
                if (error)
                    *error = lock_->problem();
                return Role::Failed;
            case platform::InstanceLock::Result::Busy:
                // An instance starting, ending, or too busy to take the connection: tried again.
                // One that never listens or answers (stopped, or its socket file gone) is given up on.
                if (unanswered.hasExpired()) {
                    if (error)
                        *error = QStringLiteral("the running instance of Vorn Ai cannot be reached");
                    return Role::Failed;
                }
                break;
            case platform::InstanceLock::Result::Locked: {
                // Whoever listens holds the lock, so nobody does: a socket file left behind by an
                // instance that crashed may go.
                QLocalServer::removeServer(name);
                auto* server = new QLocalServer(this);
                server->setSocketOptions(QLocalServer::UserAccessOption);
                // A burst of starts queues at once, and a queue that is full is no answer.
                server->setListenBacklogSize(1024);
                if (server->listen(name)) {
                    server_ = server;
                    connect(server_, &QLocalServer::newConnection, this, [this] {
                        while (server_ && server_->hasPendingConnections())
                            adopt(server_->nextPendingConnection());
                    });
                    return Role::Primary;
                }
                // Nobody else could listen there either.
                if (error)
                    *error = server->errorString();
                delete server;
                lock_->unlock();
                return Role::Failed;
            }
            }
        }
        if (deadline.hasExpired()) {
            if (error)
                *error = lastProblem;
            return Role::Failed;
        }
        QThread::msleep(kRetryMs);
    }
}

void InstanceChannel::adopt(QLocalSocket* socket)
{
    if (!socket)
        return;
    socket->setParent(this);
    peers_.insert(socket, Peer());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { advance(socket, false); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        advance(socket, false);
        peers_.remove(socket);
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
        advance(socket, false);
}

bool InstanceChannel::accepting() const
{
    if (closing_)
        return closingAccepting_;
    return !stopped_ && (!isAccepting || isAccepting());
}

void InstanceChannel::advance(QLocalSocket* socket, bool last)
{
    // Writing may find the start gone and answering may open a window: either can come back here,
    // or delete the socket, meanwhile.
    const QPointer<QLocalSocket> alive(socket);
    auto found = peers_.find(socket);
    if (found == peers_.end())
        return;
    // (A socket the start has closed is no longer open for reading, and has nothing left to read.)
    if (socket->bytesAvailable() > 0)
        found->buffer += socket->readAll();
    // A start that closed before its commit gave up: its documents are its own.
    const bool gone = socket->state() != QLocalSocket::ConnectedState;

    if (!found->ready) {
        const int state = decode(found->buffer, &found->request);
        if (state == 0 && !gone && !last)
            return;
        if (state != 1 || gone || last || !accepting()) {
            const bool refused = state == 1 && !gone && !last;
            finish(socket, kTurnedAway);
            if (refused && server_ && !stopped_) {
                // Turned away because a quit was asked for: later starts must not find this instance.
                stopAccepting(false);
            }
            return;
        }
        found->ready = true;
        socket->write(&kReady, 1);
        socket->flush();
        if (!alive)
            return;
        found = peers_.find(socket);
        if (found == peers_.end())
            return;
    }
    if (found->buffer.isEmpty()) {
        if (gone || last || socket->state() != QLocalSocket::ConnectedState)
            finish(socket, kTurnedAway);
        return;
    }
    const bool committed = found->buffer.front() == kCommit;
    const Request request = found->request;
    peers_.erase(found);
    bool taken = false;
    if (committed && accepting() && onRequest)
        taken = onRequest(request);
    if (alive)
        finish(socket, taken ? kAccepted : kTurnedAway);
}

void InstanceChannel::finish(QLocalSocket* socket, char reply)
{
    peers_.remove(socket);
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    socket->write(&reply, 1);
    socket->flush();
    socket->disconnectFromServer();
}

void InstanceChannel::stopAccepting(bool accepting)
{
    if (stopped_ || !server_)
        return;
    stopped_ = true;
    closing_ = true;
    closingAccepting_ = accepting;
    // Take in the connections the system has already queued, then stop listening (the socket file
    // goes with it, so the next start becomes the running instance).
    bool timedOut = false;
    while (server_->waitForNewConnection(0, &timedOut) && !timedOut) {
        while (server_->hasPendingConnections())
            adopt(server_->nextPendingConnection());
    }
    while (server_->hasPendingConnections())
        adopt(server_->nextPendingConnection());
    server_->close();

    // Every start that reached this instance is answered before the lock goes. A live start sends
    // its request at once and commits as soon as it reads "ready".
    const QDeadlineTimer wait(kClosingMs);
    for (;;) {
        const QList<QLocalSocket*> open = peers_.keys();
        for (QLocalSocket* socket : open)
            advance(socket, false);
        if (peers_.isEmpty() || wait.hasExpired())
            break;
        const QList<QLocalSocket*> waiting = peers_.keys();
        for (QLocalSocket* socket : waiting) {
            if (peers_.contains(socket) && socket->state() == QLocalSocket::ConnectedState)
                socket->waitForReadyRead(1);
        }
    }
    const QList<QLocalSocket*> late = peers_.keys();
    for (QLocalSocket* socket : late)
        advance(socket, true);
    closing_ = false;
    // Still the holder of the lock, so nobody else listens there: the starts that came meanwhile and
    // found no socket try again until it is back.
    if (accepting && keepListening && keepListening()) {
        QLocalServer::removeServer(serverName());
        if (server_->listen(serverName())) {
            stopped_ = false;
            return;
        }
    }
    // The next start may listen now.
    if (lock_)
        lock_->unlock();
}
