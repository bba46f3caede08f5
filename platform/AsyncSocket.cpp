#include "platform/AsyncSocket.h"

#include "platform/TlsStream.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool ToSockaddr(const std::string& address, unsigned port, sockaddr_in& sa)
{
    sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (address.empty()) {
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1;
}

void FromSockaddr(const sockaddr_in& sa, std::string& address, unsigned& port)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(sa.sin_port);
}

// sendfile has no MSG_NOSIGNAL: a peer that resets the connection would raise SIGPIPE and
// end the process. Blocked in the sending thread, it stays pending and harmless, and the
// call fails with EPIPE instead.
void BlockBrokenPipe()
{
    thread_local bool blocked = false;
    if (blocked)
        return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    blocked = true;
}

}  // namespace

// Hands readiness straight to its socket, without a signal and its connection per notifier.
class CReadinessNotifier final : public QSocketNotifier {
public:
    CReadinessNotifier(int fd, bool read, CAsyncSocket& owner)
        : QSocketNotifier(fd, read ? QSocketNotifier::Read : QSocketNotifier::Write), m_owner(&owner)
    {}
    void Orphan() { m_owner = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::SockAct && e->type() != QEvent::SockClose)
            return QSocketNotifier::event(e);
        if (m_owner) {
            if (type() == QSocketNotifier::Read)
                m_owner->Readable();
            else
                m_owner->Writable();
        }
        return true;
    }

private:
    CAsyncSocket* m_owner;
};

CAsyncSocket::CAsyncSocket() : m_alive(std::make_shared<bool>(true)) {}

CAsyncSocket::~CAsyncSocket()
{
    *m_alive = false;
    Close();
    // Destroyed from a handler of its own: the event loop frees what may still be running.
    if (m_spent && m_depth > 0)
        m_spent.release()->deleteLater();
}

bool CAsyncSocket::Create(unsigned port, int events, const std::string& address)
{
    Close();
    sockaddr_in sa;
    if (!ToSockaddr(address, port, sa)) {
        m_lastError = EINVAL;
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    if (port != 0) {
        // A restart must not wait for the old connections' TIME_WAIT to pass.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        m_lastError = errno;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_events = events;
    return true;
}

bool CAsyncSocket::Listen(int backlog)
{
    if (::listen(m_fd, backlog) != 0) {
        m_lastError = errno;
        return false;
    }
    m_listening = true;
    Arm();
    return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& connected, std::string* peerAddress)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    connected.Close();
    connected.m_fd = fd;
    if (peerAddress) {
        unsigned port = 0;
        if (sa.sin_family == AF_INET && len == sizeof sa)
            FromSockaddr(sa, *peerAddress, port);
        else
            peerAddress->clear();
    }
    return true;
}

bool CAsyncSocket::Attach(int fd, int events)
{
    Close();
    if (fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // Urgent data (the Telnet data mark before ABOR) stays in the stream, where the
    // line reader strips it, instead of being cut out of it by the kernel.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
    // Replies are small and each one is awaited: without this, a reply that follows an
    // unacknowledged one waits for the client's delayed acknowledgement (tens of ms).
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    return AsyncSelect(events);
}

int CAsyncSocket::Detach()
{
    m_tls.reset();
    m_tlsState = TlsState::None;
    Disarm();
    int fd = m_fd;
    m_fd = -1;
    m_listening = m_connecting = false;
    return fd;
}

bool CAsyncSocket::AsyncSelect(int events, bool announceWritable)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    m_events = events;
    Arm(announceWritable);
    return true;
}

bool CAsyncSocket::Connect(const std::string& address, unsigned port)
{
    sockaddr_in sa;
    if (!ToSockaddr(address, port, sa) || address.empty()) {
        m_lastError = EINVAL;
        return false;
    }
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        m_lastError = errno;
        return false;
    }
    m_connecting = true;
    Arm();
    return true;
}

int CAsyncSocket::Send(const void* buf, int len)
{
    if (m_tlsState != TlsState::None)
        return TlsSend(buf, len);
    ssize_t n = ::send(m_fd, buf, static_cast<size_t>(len), MSG_NOSIGNAL);
    if (n < 0) {
        m_lastError = errno;
        if (IsWouldBlock(m_lastError))
            WantWrite();
        return kError;
    }
    return static_cast<int>(n);
}

long CAsyncSocket::SendFile(int fileFd, off_t* offset, size_t count)
{
    if (m_tlsState != TlsState::None)
        return TlsSendFile(fileFd, offset, count);
    BlockBrokenPipe();
    ssize_t n = ::sendfile(m_fd, fileFd, offset, count);
    if (n < 0) {
        m_lastError = errno;
        if (IsWouldBlock(m_lastError))
            WantWrite();
        return kError;
    }
    return static_cast<long>(n);
}

long CAsyncSocket::ReceiveToPipe(int pipeFd, size_t count)
{
    if (m_tlsState != TlsState::None) {
        // Encrypted bytes cannot go to a file untouched.
        m_lastError = EINVAL;
        return kError;
    }
    ssize_t n = ::splice(m_fd, nullptr, pipeFd, nullptr, count, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (n < 0) {
        m_lastError = errno;
        // EINVAL: this socket cannot splice, and the caller reads it another way.
        if (!IsWouldBlock(m_lastError) && m_lastError != EINTR && m_lastError != EINVAL)
            NoteEnd(m_lastError);
        return kError;
    }
    if (n == 0 && count > 0)
        NoteEnd(0);
    return static_cast<long>(n);
}

int CAsyncSocket::Receive(void* buf, int len)
{
    if (m_tlsState != TlsState::None)
        return TlsReceive(buf, len);
    ssize_t n = ::recv(m_fd, buf, static_cast<size_t>(len), 0);
    if (n < 0) {
        m_lastError = errno;
        if (!IsWouldBlock(m_lastError) && m_lastError != EINTR)
            NoteEnd(m_lastError);
        return kError;
    }
    if (n == 0 && len > 0)
        NoteEnd(0);
    return static_cast<int>(n);
}

void CAsyncSocket::SetCork(bool on)
{
    int value = on ? 1 : 0;
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

void CAsyncSocket::SetNoDelay(bool on)
{
    int value = on ? 1 : 0;
    if (m_fd >= 0)
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void CAsyncSocket::NoteEnd(int error)
{
    m_endSeen = true;
    m_endError = error;
}

void CAsyncSocket::Close()
{
    DropTls();
    Disarm();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_listening = m_connecting = false;
}

bool CAsyncSocket::GetPeerName(std::string& address, unsigned& port) const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    FromSockaddr(sa, address, port);
    return true;
}

bool CAsyncSocket::GetSockName(std::string& address, unsigned& port) const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    FromSockaddr(sa, address, port);
    return true;
}

bool CAsyncSocket::IsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

std::string CAsyncSocket::ReverseLookup(const std::string& address)
{
    sockaddr_in sa;
    if (address.empty() || !ToSockaddr(address, 0, sa))
        return {};
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return host;
}

void CAsyncSocket::Arm(bool announceWritable)
{
    if (m_fd < 0) {
        Disarm();
        return;
    }
    if (m_tlsState == TlsState::Handshaking) {
        // The handshake says what it waits for, whatever the owner asked.
        EnableNotifier(m_readNotifier, true, !m_handshakeWantsWrite);
        EnableNotifier(m_writeNotifier, false, m_handshakeWantsWrite);
        return;
    }
    // The notifiers belong to this descriptor (Close and Detach free them): kept and switched
    // rather than made anew, which under load would be two objects per transfer.
    bool wantRead = m_listening ? (m_events & FD_ACCEPT) : (m_events & (FD_READ | FD_CLOSE));
    EnableNotifier(m_readNotifier, true, wantRead && !m_connecting);
    // Like the system's write notification: once when connected (or attached), then
    // again only after a send reported would-block.
    bool wantWrite = !m_listening && (m_connecting || ((m_events & FD_WRITE) && announceWritable));
    EnableNotifier(m_writeNotifier, false, wantWrite);
    if (wantRead && m_tlsState == TlsState::Ready)
        AnnouncePending();
}

void CAsyncSocket::EnableNotifier(std::unique_ptr<CReadinessNotifier>& notifier, bool read, bool on)
{
    if (notifier) {
        if (notifier->isEnabled() != on)
            notifier->setEnabled(on);
        return;
    }
    if (on)
        notifier = std::make_unique<CReadinessNotifier>(m_fd, read, *this);
}

void CAsyncSocket::Disarm()
{
    DropNotifier(m_readNotifier);
    DropNotifier(m_writeNotifier);
}

void CAsyncSocket::DropNotifier(std::unique_ptr<CReadinessNotifier>& notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    if (m_depth == 0) {
        // No handler of this socket runs: nothing of its notifiers is in use.
        notifier.reset();
        m_spent.reset();
        return;
    }
    // A handler of this socket runs, perhaps this notifier's: it is kept, switched off and told
    // of nobody, until the next drop outside a handler (or the end).
    notifier->Orphan();
    if (!m_spent)
        m_spent = std::move(notifier);
    else
        notifier.release()->deleteLater();
}

void CAsyncSocket::WantWrite()
{
    if (m_fd >= 0 && (m_events & FD_WRITE))
        EnableNotifier(m_writeNotifier, false, true);
}

void CAsyncSocket::Readable()
{
    Firing firing(*this);
    if (m_tlsState == TlsState::Handshaking) {
        StepHandshake();
        return;
    }
    if (m_writeWaitsRead) {
        // The read notifier was on for a TLS write: it goes back to what the owner asked.
        m_writeWaitsRead = false;
        Arm(false);
        if (m_events & FD_WRITE)
            OnSend(0);
        return;
    }
    if (m_listening) {
        OnAccept(0);
        return;
    }
    if (m_events & FD_READ) {
        // The receiver reads at once, without a look ahead first (a call saved on every
        // command); a read of its that finds the stream's end or a broken connection reports
        // the close once it returns, as a look ahead would have.
        m_endSeen = false;
        const std::shared_ptr<bool> alive = m_alive;
        OnReceive(0);
        if (!*alive || !m_endSeen || m_fd < 0)
            return;
        m_endSeen = false;
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        if (m_events & FD_CLOSE)
            OnClose(m_endError);
        return;
    }
    char probe;
    ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        // Unasked-for data: stop listening for it rather than spin.
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        return;
    }
    if (n < 0 && IsWouldBlock(errno))
        return;
    int error = n < 0 ? errno : 0;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    if (m_events & FD_CLOSE)
        OnClose(error);
}

void CAsyncSocket::Writable()
{
    Firing firing(*this);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    if (m_tlsState == TlsState::Handshaking) {
        StepHandshake();
        return;
    }
    if (m_readWaitsWrite) {
        // A TLS read waited for this: it goes on, and so does a send that waited too.
        m_readWaitsWrite = false;
        const std::shared_ptr<bool> alive = m_alive;
        if (m_events & FD_WRITE)
            OnSend(0);
        if (*alive && m_fd >= 0)
            Readable();
        return;
    }
    if (m_connecting) {
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
        m_connecting = false;
        if (error == 0)
            Arm();
        // A successful connect re-arms the write notifier, which then reports write-ready.
        if (m_events & FD_CONNECT)
            OnConnect(error);
        return;
    }
    if (m_events & FD_WRITE)
        OnSend(0);
}

bool CAsyncSocket::StartTls(const CTlsContext& context, std::string_view sessionContext, bool issueTickets)
{
    if (m_fd < 0 || m_tlsState != TlsState::None || m_listening) {
        m_lastError = EINVAL;
        return false;
    }
    // A TLS write to a reset connection raises SIGPIPE as sendfile does.
    BlockBrokenPipe();
    auto tls = std::make_unique<CTlsStream>(context, m_fd, sessionContext, issueTickets);
    if (!tls->Valid()) {
        m_lastError = ENOMEM;
        return false;
    }
    m_tls = std::move(tls);
    m_tlsState = TlsState::Handshaking;
    m_handshakeWantsWrite = false;
    m_readWaitsWrite = m_writeWaitsRead = m_pendingAnnounced = false;
    Arm();
    return true;
}

void CAsyncSocket::StepHandshake()
{
    switch (m_tls->Handshake()) {
    case CTlsStream::Io::Ok:
        m_tlsState = TlsState::Ready;
        Arm();
        OnTlsReady(0);
        return;
    case CTlsStream::Io::WantRead:
        m_handshakeWantsWrite = false;
        Arm();
        return;
    case CTlsStream::Io::WantWrite:
        m_handshakeWantsWrite = true;
        Arm();
        return;
    case CTlsStream::Io::End:
    case CTlsStream::Io::Failed: break;
    }
    m_tlsState = TlsState::Failed;
    m_lastError = EPROTO;
    EnableNotifier(m_readNotifier, true, false);
    EnableNotifier(m_writeNotifier, false, false);
    OnTlsReady(EPROTO);
}

// A write through TLS: the bytes the stream took, or kError with the reason set and the
// notifier armed that the stream waits for.
template <class Write>
long CAsyncSocket::TlsWrite(Write&& write)
{
    if (m_tlsState != TlsState::Ready) {
        // Nothing leaves before the handshake is done; what waits is sent by the owner then.
        m_lastError = m_tlsState == TlsState::Handshaking ? EAGAIN : EPIPE;
        return kError;
    }
    std::size_t put = 0;
    switch (write(put)) {
    case CTlsStream::Io::Ok: return static_cast<long>(put);
    case CTlsStream::Io::WantWrite:
        m_lastError = EAGAIN;
        WantWrite();
        return kError;
    case CTlsStream::Io::WantRead:
        m_lastError = EAGAIN;
        m_writeWaitsRead = true;
        EnableNotifier(m_readNotifier, true, true);
        return kError;
    case CTlsStream::Io::End:
    case CTlsStream::Io::Failed: break;
    }
    m_lastError = EPIPE;
    return kError;
}

int CAsyncSocket::TlsSend(const void* buf, int len)
{
    return static_cast<int>(
        TlsWrite([&](std::size_t& put) { return m_tls->Write(buf, static_cast<std::size_t>(len), put); }));
}

int CAsyncSocket::TlsReceive(void* buf, int len)
{
    if (m_tlsState != TlsState::Ready) {
        m_lastError = m_tlsState == TlsState::Handshaking ? EAGAIN : ECONNRESET;
        if (m_tlsState == TlsState::Failed)
            NoteEnd(m_lastError);
        return kError;
    }
    std::size_t got = 0;
    switch (m_tls->Read(buf, static_cast<std::size_t>(len), got)) {
    case CTlsStream::Io::Ok: AnnouncePending(); return static_cast<int>(got);
    case CTlsStream::Io::WantRead: m_lastError = EAGAIN; return kError;
    case CTlsStream::Io::WantWrite:
        m_lastError = EAGAIN;
        m_readWaitsWrite = true;
        EnableNotifier(m_writeNotifier, false, true);
        return kError;
    case CTlsStream::Io::End:
        if (len > 0)
            NoteEnd(0);
        return 0;
    case CTlsStream::Io::Failed: break;
    }
    m_lastError = ECONNRESET;
    NoteEnd(m_lastError);
    return kError;
}

long CAsyncSocket::TlsSendFile(int fileFd, off_t* offset, size_t count)
{
    return TlsWrite([&](std::size_t& put) { return m_tls->SendFile(fileFd, *offset, count, put); });
}

bool CAsyncSocket::FinishTls()
{
    if (m_tlsState != TlsState::Ready || !(m_events & FD_WRITE))
        return true;
    if (m_tls->Shutdown() != CTlsStream::Io::WantWrite)
        return true;
    WantWrite();
    return false;
}

void CAsyncSocket::AnnouncePending()
{
    if (m_pendingAnnounced || !m_tls || !m_readNotifier || !m_readNotifier->isEnabled() || !m_tls->HasPending())
        return;
    m_pendingAnnounced = true;
    QTimer::singleShot(0, m_readNotifier.get(), [this, alive = m_alive] {
        if (!*alive)
            return;
        m_pendingAnnounced = false;
        if (m_tlsState == TlsState::Ready)
            Readable();
    });
}

void CAsyncSocket::DropTls()
{
    if (!m_tls)
        return;
    // Best effort: a peer that reads on sees a clean end; one that does not loses nothing.
    if (m_tlsState == TlsState::Ready)
        m_tls->Shutdown();
    m_tls.reset();
    m_tlsState = TlsState::None;
    m_readWaitsWrite = m_writeWaitsRead = m_pendingAnnounced = false;
}

bool CAsyncSocket::TlsSessionReused() const
{
    return m_tls && m_tlsState == TlsState::Ready && m_tls->SessionReused();
}

bool CAsyncSocket::TlsKernelSends() const
{
    return m_tls && m_tlsState == TlsState::Ready && m_tls->KernelSends();
}

std::string CAsyncSocket::TlsProtocol() const
{
    return m_tls && m_tlsState == TlsState::Ready ? m_tls->Protocol() : std::string();
}
