#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kShow = QByteArrayLiteral("SHOW\n");
const QByteArray kShown = QByteArrayLiteral("OK\n");

// Only these two say that no one listens; a time-out or any other error may be
// a live copy that is stalled or overloaded.
bool nobodyThere(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ServerNotFoundError ||
           error == QLocalSocket::ConnectionRefusedError;
}

bool nobodyListensOn(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return !socket.waitForConnected(1000) && nobodyThere(socket.error());
}

void drop(QLocalSocket *client)
{
    client->abort();
    client->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : SingleInstance(socketPath, Limits(), parent)
{}

SingleInstance::SingleInstance(const QString &socketPath, const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
    , m_limits(limits)
{}

SingleInstance::~SingleInstance()
{
    close();
}

bool SingleInstance::prepareFolder(QString *reason) const
{
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = folder + QStringLiteral(": ") + why;
        return false;
    };
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct stat st = {};
    // lstat: a link could lead anywhere, so the folder itself must be the private one.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(QStringLiteral("not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("owned by another user"));
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return fail(QStringLiteral("open to other users"));
    return true;
}

SingleInstance::Previous SingleInstance::activatePrevious(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return nobodyThere(socket.error()) ? Previous::None : Previous::Busy;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Previous::Busy;
    // From here the request waits in the running copy's queue even when this
    // start stops waiting for the answer.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return Previous::Busy;
    }
    return socket.readLine() == kShown ? Previous::Answered : Previous::Busy;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        // No socket options: with them the server is made elsewhere and renamed
        // into place, which silently replaces the socket of a copy that listens.
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
        m_watch = new QTimer(this);
        connect(m_watch, &QTimer::timeout, this, &SingleInstance::watch);
    }
    if (!listenOnce())
        return false;
    m_watch->start(m_limits.watchMs);
    return true;
}

bool SingleInstance::listenOnce()
{
    if (m_server->isListening())
        return true;
    if (m_server->listen(m_socketPath))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError ||
        !nobodyListensOn(m_socketPath))
        return false;
    // The socket of a copy that has ended.
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::close()
{
    if (!m_server)
        return;
    delete m_watch;
    m_watch = nullptr;
    // Closing removes the socket file only while this server still listens on it.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

// The server closes itself when it cannot accept a connection (out of file
// handles, say) and deletes its socket file; a later start would then never
// find this copy.
void SingleInstance::watch()
{
    if (!m_server->isListening())
        listenOnce();
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        if (m_clients >= m_limits.connections)
            drop(client);
        else
            serve(client);
    }
}

void SingleInstance::serve(QLocalSocket *client)
{
    ++m_clients;
    connect(client, &QObject::destroyed, this, [this] { --m_clients; });
    // Qt stops reading from the connection once this much waits unread.
    client->setReadBufferSize(m_limits.lineBytes);
    auto *idle = new QTimer(client);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, client, [client] { drop(client); });
    idle->start(m_limits.idleMs);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] { takeRequest(client); });
    // The request may have arrived with the connection.
    if (client->bytesAvailable() > 0)
        takeRequest(client);
}

void SingleInstance::takeRequest(QLocalSocket *client)
{
    if (!client->canReadLine()) {
        if (client->bytesAvailable() >= m_limits.lineBytes)
            drop(client);
        return;
    }
    if (client->readLine(m_limits.lineBytes + 1) != kShow) {
        drop(client);
        return;
    }
    client->write(kShown);
    client->disconnectFromServer();
    emit activationRequested();
}
