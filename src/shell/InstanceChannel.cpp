#include "shell/InstanceChannel.h"

#include "platform/InstanceLock.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

namespace {

constexpr quint32 kMagic = 0x564F524E; // "VORN"
constexpr quint8 kVersion = 1;
constexpr quint32 kMaxMessageBytes = 64u * 1024u * 1024u;
constexpr char kAccepted = 'A';
constexpr char kTurnedAway = 'C';

// How long a start waits for the running instance: its event loop is only busy for the time one
// document is analysed or one version is started.
constexpr int kReplyTimeoutMs = 120 * 1000;
// How long a start keeps trying while a running instance is shutting down or too busy to take the
// connection, and how long it waits between tries.
constexpr int kElectionTimeoutMs = 30 * 1000;
constexpr int kRetryMs = 50;
// A socket file is missing while its lock is held only for the moment between taking the lock and
// listening, or between closing and letting go. Longer, and the instance holding the lock has lost
// its socket file (removed by someone else): it cannot be reached.
constexpr int kNoSocketGraceMs = 1000;

// This user's private runtime folder; empty when there is none. Never a folder that others can
// write to: a socket of theirs there would be handed this user's documents.
QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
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
    const QDeadlineTimer deadline(kElectionTimeoutMs);
    QDeadlineTimer noSocket(QDeadlineTimer::Forever);
    QString lastProblem;

    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(2000)) {
            noSocket = QDeadlineTimer(QDeadlineTimer::Forever);
            socket.write(encode(request));
            socket.flush();
            QDeadlineTimer replyDeadline(kReplyTimeoutMs);
            char reply = 0;
            while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState
                   && !replyDeadline.hasExpired())
                socket.waitForReadyRead(int(qMin<qint64>(replyDeadline.remainingTime(), 1000)));
            if (socket.bytesAvailable() >= 1)
                socket.getChar(&reply);
            if (reply == kAccepted)
                return Role::Forwarded;
            if (reply == 0 && socket.state() == QLocalSocket::ConnectedState) {
                if (error)
                    *error = QStringLiteral("the running instance of Vorn Ai does not answer");
                return Role::Failed;
            }
            // Turned away or dropped: that instance is shutting down; try again until it is gone.
            lastProblem = QStringLiteral("the running instance of Vorn Ai is shutting down");
        } else {
            lastProblem = socket.errorString();
            switch (lock_->tryLock()) {
            case platform::InstanceLock::Result::Unusable:
                // No start can have it, so none listens: waiting would change nothing.
                if (error)
                    *error = lock_->problem();
                return Role::Failed;
            case platform::InstanceLock::Result::Busy:
                // An instance that cannot take the connection now, or a start about to listen.
                if (socket.error() != QLocalSocket::ServerNotFoundError) {
                    noSocket = QDeadlineTimer(QDeadlineTimer::Forever);
                    break;
                }
                if (noSocket.isForever())
                    noSocket.setRemainingTime(kNoSocketGraceMs);
                if (noSocket.hasExpired()) {
                    if (error)
                        *error = QStringLiteral("the running instance of Vorn Ai has lost its socket");
                    return Role::Failed;
                }
                break;
            case platform::InstanceLock::Result::Locked: {
                // Whoever listens holds the lock, so nobody does: a socket file left behind by an
                // instance that crashed may go.
                QLocalServer::removeServer(name);
                auto* server = new QLocalServer(this);
                server->setSocketOptions(QLocalServer::UserAccessOption);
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
    sockets_.append(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        const bool accepting = !stopped_ && (!isAccepting || isAccepting());
        serve(socket, accepting);
        if (!accepting && server_ && !stopped_) {
            // Turned away because a quit was asked for: later starts must not find this instance.
            stopAccepting(false);
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        sockets_.removeAll(socket);
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0)
        serve(socket, !stopped_ && (!isAccepting || isAccepting()));
}

void InstanceChannel::serve(QLocalSocket* socket, bool accepting)
{
    QByteArray buffer = socket->property("vornBuffer").toByteArray();
    buffer += socket->readAll();
    Request request;
    const int state = decode(buffer, &request);
    socket->setProperty("vornBuffer", buffer);
    if (state == 0)
        return;
    bool taken = false;
    if (state == 1 && accepting && onRequest)
        taken = onRequest(request);
    socket->setProperty("vornBuffer", QByteArray());
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    socket->write(QByteArray(1, taken ? kAccepted : kTurnedAway));
    socket->flush();
    socket->disconnectFromServer();
}

void InstanceChannel::stopAccepting(bool accepting)
{
    if (stopped_ || !server_)
        return;
    stopped_ = true;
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

    const QList<QLocalSocket*> open = sockets_;
    for (QLocalSocket* socket : open) {
        if (socket->state() != QLocalSocket::ConnectedState)
            continue;
        // A request is written in one go right after connecting: wait a moment for it.
        QByteArray buffer = socket->property("vornBuffer").toByteArray();
        QDeadlineTimer wait(200);
        for (;;) {
            buffer += socket->readAll();
            QByteArray probe = buffer;
            if (decode(probe, nullptr) != 0 || wait.hasExpired())
                break;
            socket->waitForReadyRead(int(qMax<qint64>(1, wait.remainingTime())));
        }
        socket->setProperty("vornBuffer", buffer);
        QByteArray probe = buffer;
        if (decode(probe, nullptr) == 1) {
            serve(socket, accepting);
        } else if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(QByteArray(1, kTurnedAway));
            socket->flush();
            socket->disconnectFromServer();
        }
    }
    // The next start may listen now.
    if (lock_)
        lock_->unlock();
}
