#pragma once
// The server side of one TLS connection over a non-blocking descriptor it does not own. Every
// call returns at once: what it waits for (readable, writable) is the caller's to wait for.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class CTlsContext;
struct ssl_st;

class CTlsStream {
public:
    enum class Io { Ok, WantRead, WantWrite, End, Failed };

    // sessionContext binds sessions: only a connection with the same context can resume one made
    // here. Without tickets, a TLS 1.3 client gets nothing to resume this connection's session with.
    CTlsStream(const CTlsContext& context, int fd, std::string_view sessionContext, bool issueTickets = true);
    ~CTlsStream();
    CTlsStream(const CTlsStream&) = delete;
    CTlsStream& operator=(const CTlsStream&) = delete;

    bool Valid() const { return m_ssl != nullptr; }
    // Ok once the handshake is done, Failed when it cannot be.
    Io Handshake();
    // Reads until `len` bytes, or until nothing more is there; `got` says how much arrived.
    // Ok with got > 0, or what stopped the first read.
    Io Read(void* buf, std::size_t len, std::size_t& got);
    Io Write(const void* buf, std::size_t len, std::size_t& put);
    // Sends up to `count` bytes of a file from `offset`, advancing it: through the kernel's TLS
    // when it sends for us, else encrypted here from large blocks.
    Io SendFile(int fileFd, off_t& offset, std::size_t count, std::size_t& put);
    // Sends close_notify; WantWrite until it could leave.
    Io Shutdown();

    // Decrypted bytes, or bytes of a record, wait inside: no readiness will announce them.
    bool HasPending() const;
    bool SessionReused() const;
    bool KernelSends() const;
    // "TLSv1.3" and the like.
    std::string Protocol() const;

private:
    Io Outcome(int ret);

    ssl_st* m_ssl = nullptr;
    bool m_shutDown = false;
    // What SendFile read from the file and has not all sent: a retried write must offer the same bytes.
    std::unique_ptr<char[]> m_block;  // kFileBlock bytes, made at the first use, not cleared
    std::size_t m_blockStart = 0, m_blockEnd = 0;
    off_t m_blockOffset = -1;
};
