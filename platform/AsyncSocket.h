#pragma once
// A non-blocking IPv4 stream socket whose readiness arrives as notifications in the
// thread that created (or attached) it. Writes never buffer inside the layer: Send
// reports would-block, and a write notification follows once the socket drains.
// Once secured (StartTls, then OnTlsReady), Send, Receive and SendFile go through TLS
// with the same would-block contract.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

class CReadinessNotifier;
class CTlsContext;
class CTlsStream;

class CAsyncSocket {
public:
    enum Event : int {
        FD_READ = 0x01,
        FD_WRITE = 0x02,
        FD_OOB = 0x04,
        FD_ACCEPT = 0x08,
        FD_CONNECT = 0x10,
        FD_CLOSE = 0x20,
        FD_ALL = 0x3f,
    };
    static constexpr int kError = -1;

    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Creates a socket bound to port (0: any) on address (empty: all local addresses).
    bool Create(unsigned port = 0, int events = FD_ALL, const std::string& address = {});
    bool Listen(int backlog = 5);
    // Accepts into `connected`, which gets the descriptor but no notifications yet, and tells
    // the peer's address when asked.
    bool Accept(CAsyncSocket& connected, std::string* peerAddress = nullptr);
    bool Attach(int fd, int events = FD_ALL);
    int Detach();
    // With FD_WRITE, a write notification follows, unless announceWritable is false: for an
    // owner that starts sending by itself and only needs to hear after a send would block.
    bool AsyncSelect(int events, bool announceWritable = true);
    // Non-blocking: OnConnect reports the outcome.
    bool Connect(const std::string& address, unsigned port);
    int Send(const void* buf, int len);
    int Receive(void* buf, int len);
    // Sends up to count bytes of a file from *offset, advancing it; -1 and would-block as Send.
    long SendFile(int fileFd, off_t* offset, size_t count);
    // Moves up to `count` received bytes into the pipe `pipeFd` without copying them (splice);
    // 0 at the end of the stream, kError otherwise (would-block included, as Receive).
    long ReceiveToPipe(int pipeFd, size_t count);
    void Close();
    // Holds back partial segments (TCP_CORK) while on; switching it off sends what waits.
    void SetCork(bool on);
    // Sends small writes at once (TCP_NODELAY), without waiting for the peer's acknowledgement.
    void SetNoDelay(bool on);
    // Asks for one more write notification, for a sender that stops to let others run.
    void RequestWriteNotification() { WantWrite(); }

    // Begins the server side of a TLS handshake on the connection; OnTlsReady reports its end.
    // Meanwhile sends and receives would block, and no other notification arrives.
    // issueTickets: whether TLS 1.3 hands the client tickets to resume this session with.
    bool StartTls(const CTlsContext& context, std::string_view sessionContext, bool issueTickets = true);
    bool IsSecured() const { return m_tlsState == TlsState::Ready; }
    bool UsesTls() const { return m_tlsState != TlsState::None; }
    bool TlsSessionReused() const;
    bool TlsKernelSends() const;
    std::string TlsProtocol() const;
    // Sends close_notify. False: it would block, and a write notification follows.
    bool FinishTls();

    bool GetPeerName(std::string& address, unsigned& port) const;
    bool GetSockName(std::string& address, unsigned& port) const;
    int Descriptor() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // The errno of the last failed call on this socket.
    int GetLastError() const { return m_lastError; }
    static bool IsWouldBlock(int error);
    // Host name of an IPv4 address; empty when it has none.
    static std::string ReverseLookup(const std::string& address);

protected:
    virtual void OnAccept(int /*error*/) {}
    virtual void OnConnect(int /*error*/) {}
    virtual void OnReceive(int /*error*/) {}
    virtual void OnSend(int /*error*/) {}
    virtual void OnClose(int /*error*/) {}
    // 0: the connection is secured; otherwise the handshake failed and the connection is useless.
    virtual void OnTlsReady(int /*error*/) {}

private:
    void Arm(bool announceWritable = true);
    void Disarm();
    friend class CReadinessNotifier;
    void EnableNotifier(std::unique_ptr<CReadinessNotifier>& notifier, bool read, bool on);
    void DropNotifier(std::unique_ptr<CReadinessNotifier>& notifier);
    // Counts the handlers of this socket running now (more than one in a nested event loop).
    class Firing {
    public:
        explicit Firing(CAsyncSocket& socket) : m_socket(socket), m_alive(socket.m_alive) { ++socket.m_depth; }
        ~Firing()
        {
            if (*m_alive)
                --m_socket.m_depth;
        }
        Firing(const Firing&) = delete;
        Firing& operator=(const Firing&) = delete;

    private:
        CAsyncSocket& m_socket;
        std::shared_ptr<bool> m_alive;
    };
    void Readable();
    void Writable();
    void WantWrite();
    // A read found the stream's end (error 0) or a broken connection.
    void NoteEnd(int error);
    void StepHandshake();
    int TlsSend(const void* buf, int len);
    int TlsReceive(void* buf, int len);
    long TlsSendFile(int fileFd, off_t* offset, size_t count);
    // Bytes TLS holds already are announced by a queued read notification of our own.
    void AnnouncePending();
    void DropTls();

    int m_fd = -1;
    int m_events = 0;
    bool m_listening = false;
    bool m_connecting = false;
    int m_lastError = 0;
    bool m_endSeen = false;
    int m_endError = 0;
    std::unique_ptr<CReadinessNotifier> m_readNotifier;
    std::unique_ptr<CReadinessNotifier> m_writeNotifier;
    // Dropped while a handler ran; freed at the next drop outside one, or at the end.
    std::unique_ptr<CReadinessNotifier> m_spent;
    int m_depth = 0;
    // Cleared by the destructor, so a notification whose handler deleted us stops there.
    std::shared_ptr<bool> m_alive;

    enum class TlsState { None, Handshaking, Ready, Failed };
    TlsState m_tlsState = TlsState::None;
    std::unique_ptr<CTlsStream> m_tls;
    bool m_handshakeWantsWrite = false;
    // A TLS read that must write first, or a write that must read first.
    bool m_readWaitsWrite = false;
    bool m_writeWaitsRead = false;
    bool m_pendingAnnounced = false;
};
