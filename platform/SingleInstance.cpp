/*
 * Decides by an exclusive lock on a file which process is the first for a name and folder, and
 * carries requests to that process over a local socket beside the lock. The constructor settles
 * the question; after it a later copy calls SignalFirst, while the first calls Listen. Listen's
 * handlers run from Qt signals: a line that is an unsigned number goes to the message handler, any
 * other to Answer, which checks the peer and the folder before it runs the command.
 */
#include "platform/SingleInstance.h"

#include "platform/LocalPeer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds what may pile up without a line end, 65536 bytes; a line that has already arrived whole
// is not measured.
constexpr qint64 kMaxLine = 64 * 1024;

}  // namespace

std::string SingleInstanceSocketPath(const std::string& name, const std::string& dir)
{
    return dir + "/" + name + ".sock";
}

// Leaves one of three states: m_lockFd set, this copy is first; no descriptor and an empty
// m_error, another holds the lock; no descriptor and a text, the lock could not be tried or taken.
CSingleInstance::CSingleInstance(const std::string& name, const std::string& dir)
    : m_lockPath(dir + "/" + name + ".lock"), m_socketPath(SingleInstanceSocketPath(name, dir)), m_dir(dir)
{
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
        // Stays open for the object's life, since closing it gives up the lock.
        m_lockFd = fd;
        return;
    }
    // errno is read before close, which may change it.
    if (errno != EWOULDBLOCK)
        m_error = "Cannot lock the file " + m_lockPath + ": " + std::strerror(errno);
    ::close(fd);
}

CSingleInstance::~CSingleInstance()
{
    // The socket file goes before the lock. In the other order a new copy could take the lock and
    // start listening, and then lose its fresh socket file here.
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(QString::fromStdString(m_socketPath));
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// Only the pauses count towards timeoutMs: 5000 allows 51 attempts, 0 still allows one, and a slow
// connection attempt adds to the total. True means the bytes were written, not that the first copy
// has acted on them.
bool CSingleInstance::SignalFirst(unsigned message, int timeoutMs)
{
    // The first copy may still be starting: keep trying until it listens.
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(m_socketPath));
        if (socket.waitForConnected(1000)) {
            // The receiver acts on whole lines, so without the line end the number would sit in
            // its buffer.
            QByteArray line = QByteArray::number(message) + "\n";
            socket.write(line);
            bool ok = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return ok;
        }
        QThread::msleep(100);
    }
    return false;
}

bool CSingleInstance::Listen(std::function<void(unsigned)> onMessage, CommandHandler onCommand)
{
    if (!IsFirst())
        return false;
    m_onMessage = std::move(onMessage);
    m_onCommand = std::move(onCommand);
    m_server = std::make_unique<QLocalServer>();
    // Takes effect when the socket is created, so it must come before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind is stale.
    QLocalServer::removeServer(QString::fromStdString(m_socketPath));
    if (!m_server->listen(QString::fromStdString(m_socketPath)))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // No request is this long: a peer that never ends its line is not kept waiting for.
                if (!peer->canReadLine() && peer->bytesAvailable() > kMaxLine) {
                    peer->abort();
                    return;
                }
                // One signal may bring several lines or a part of one; a part stays buffered until
                // the rest arrives.
                while (peer->canReadLine()) {
                    const QByteArray line = peer->readLine().trimmed();
                    bool ok = false;
                    unsigned msg = line.toUInt(&ok);
                    if (ok) {
                        if (m_onMessage)
                            m_onMessage(msg);
                    } else if (m_onCommand) {
                        // Answer ends the connection, so any lines left are not read.
                        Answer(*peer, line.toStdString());
                        return;
                    }
                }
            });
        }
    });
    return true;
}

// Each path sends something back before disconnecting, so a refused client gets an "error" line.
// The detail in `why` goes to stderr only.
void CSingleInstance::Answer(QLocalSocket& peer, const std::string& line)
{
    std::string why;
    std::string answer;
    if (!PeerIsTrusted(static_cast<int>(peer.socketDescriptor()), why)) {
        std::fprintf(stderr, "Refused a command on %s from %s.\n", m_socketPath.c_str(), why.c_str());
        answer = "error Permission denied.\n";
    } else if (std::string refusal = FolderRefusal(m_dir); !refusal.empty()) {
        answer = "error " + refusal + "\n";
    } else {
        answer = m_onCommand(line);
    }
    peer.write(answer.data(), static_cast<qint64>(answer.size()));
    // One command a connection: the client reads up to the end.
    peer.disconnectFromServer();
}
