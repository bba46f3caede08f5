/*
 * Lets one copy of the program run per directory and name, and lets later copies send it a number.
 * The constructor tries to take an exclusive lock on a file; the copy that gets it calls Listen to
 * open a local socket, and another copy calls SignalFirst to connect and write the number as a
 * text line. Received numbers reach the callback through Qt's event loop, in the thread of this
 * object.
 */
#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CSingleInstance::CSingleInstance(const std::string& name, const std::string& dir)
    : m_lockPath(dir + "/" + name + ".lock"), m_socketPath(dir + "/" + name + ".sock")
{
    // Creates each parent in turn: "a/b" makes "a", then "a/b". Results are ignored because
    // existing directories are normal, and a real failure shows when the lock file is opened.
    for (size_t p = 1; p <= dir.size(); ++p)
        if (p == dir.size() || dir[p] == '/')
            ::mkdir(dir.substr(0, p).c_str(), 0700);
    int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = "Cannot create the lock file " + m_lockPath + ": " + std::strerror(errno);
        return;
    }
    // The kernel drops the lock with the process, so a crashed copy never blocks the next.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFd = fd;
        return;
    }
    // EWOULDBLOCK just means that another copy holds the lock, so m_error stays empty and is set
    // only for real failures.
    if (errno != EWOULDBLOCK)
        m_error = "Cannot lock the file " + m_lockPath + ": " + std::strerror(errno);
    ::close(fd);
}

CSingleInstance::~CSingleInstance()
{
    // Only a copy that made a server removes the socket file, and it does so before releasing the
    // lock, so it cannot delete the socket of a successor.
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(QString::fromStdString(m_socketPath));
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool CSingleInstance::SignalFirst(unsigned message, int timeoutMs)
{
    // The first copy may still be starting: keep trying until it listens.
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(m_socketPath));
        if (socket.waitForConnected(1000)) {
            QByteArray line = QByteArray::number(message) + "\n";
            socket.write(line);
            // Success means the line was written to the socket, not that the first copy has acted
            // on it.
            bool ok = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return ok;
        }
        QThread::msleep(100);
    }
    return false;
}

bool CSingleInstance::Listen(std::function<void(unsigned)> onMessage)
{
    if (!IsFirst())
        return false;
    m_onMessage = std::move(onMessage);
    m_server = std::make_unique<QLocalServer>();
    // Restricts the socket to the same user; it has to be set before listen, which applies it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind is stale.
    QLocalServer::removeServer(QString::fromStdString(m_socketPath));
    if (!m_server->listen(QString::fromStdString(m_socketPath)))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // Data can arrive in pieces, so an incomplete line stays buffered until its line
                // break comes. A line that is not an unsigned number is dropped.
                while (peer->canReadLine()) {
                    bool ok = false;
                    unsigned msg = peer->readLine().trimmed().toUInt(&ok);
                    if (ok && m_onMessage)
                        m_onMessage(msg);
                }
            });
        }
    });
    return true;
}
