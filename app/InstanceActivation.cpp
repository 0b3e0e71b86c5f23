/*
 * Lets a second copy bring the first copy's window forward. requestActivation connects to the
 * first copy's local socket and writes one fixed request line. ActivationServer listens there,
 * checks that each caller runs as the same user, and reads exactly that line. It then restores or
 * raises the window it was given and emits activationRequested. Both sides check the peer's user
 * id from the kernel's socket credentials.
 */
#include "app/InstanceActivation.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {
const QByteArray kActivateRequest = QByteArrayLiteral("activate\n");
// A caller that connects but never completes its request is dropped after this long.
constexpr int kRequestTimeoutMs = 5000;
} // namespace

bool peerIsSameUser(qintptr socketDescriptor)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    // An invalid descriptor, a getsockopt failure or a short credential reply all count as a
    // stranger.
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

bool requestActivation(const QString& serverPath, int timeoutMs)
{
    if (serverPath.isEmpty())
        return false;
    QLocalSocket socket;
    // Each of the waits below gets the full timeoutMs on its own, so one call can take up to three
    // times that.
    socket.connectToServer(serverPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!peerIsSameUser(socket.socketDescriptor()))
        return false; // not our copy: tell a stranger nothing
    if (socket.write(kActivateRequest) != kActivateRequest.size())
        return false;
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void restoreOrRaise(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized()) {
        // Only the minimised bit is cleared, so a maximised state set alongside it survives.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        return;
    }
    window->raise();
    window->activateWindow();
}

ActivationServer::ActivationServer(QObject* parent)
    : QObject(parent)
    , server(new QLocalServer(this))
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &ActivationServer::onNewConnection);
}

ActivationServer::~ActivationServer() = default;

bool ActivationServer::listen(const QString& serverPath)
{
    QLocalServer::removeServer(serverPath);
    return server->listen(serverPath);
}

void ActivationServer::setWindow(QWidget* target)
{
    window = target;
}

void ActivationServer::onNewConnection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        // Each accepted socket deletes itself on disconnect, so no list of clients is kept.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            // Another user's program has no say over this user's window.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The timer is parented to the socket, so it dies with it and never aborts a deleted
        // socket.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one fixed request is understood; anything else closes the connection.
            if (socket->bytesAvailable() < kActivateRequest.size())
                return;
            const QByteArray request = socket->read(kActivateRequest.size());
            socket->disconnectFromServer();
            if (request != kActivateRequest)
                return;
            restoreOrRaise(window);
            emit activationRequested();
        });
    }
}
