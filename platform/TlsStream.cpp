/*
 * Runs the server's side of TLS over a connected socket and turns each OpenSSL result into an Io
 * value. Handshake has to return Ok before data moves through Read, Write or SendFile; Shutdown
 * then announces the end. OpenSSL's error queue belongs to the thread and SSL_get_error consults
 * it, so it is emptied before each of these operations. The socket is not closed here: SSL_set_fd
 * leaves it to the caller.
 */
#include "platform/TlsStream.h"

#include "platform/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <unistd.h>

namespace {
// One block read from a file before it is sent: sixteen records per read, and few enough
// fresh pages that a short download does not spend its time faulting them in.
constexpr std::size_t kFileBlock = 256u << 10;
}  // namespace

// A failure leaves m_ssl null, which first shows as Failed from Handshake. Read and Write do not
// test for it.
CTlsStream::CTlsStream(const CTlsContext& context, int fd, std::string_view sessionContext, bool issueTickets)
{
    ERR_clear_error();
    m_ssl = SSL_new(context.Native());
    if (!m_ssl)
        return;
    // OpenSSL refuses a longer context, so the excess is cut off; names that differ only past the
    // limit share one context.
    const std::size_t n = std::min<std::size_t>(sessionContext.size(), SSL_MAX_SID_CTX_LENGTH);
    if (SSL_set_fd(m_ssl, fd) != 1 ||
        SSL_set_session_id_context(m_ssl, reinterpret_cast<const unsigned char*>(sessionContext.data()),
                                   static_cast<unsigned>(n)) != 1) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return;
    }
    if (!issueTickets)
        SSL_set_num_tickets(m_ssl, 0);
    // SSL_do_handshake needs to be told which side it plays.
    SSL_set_accept_state(m_ssl);
}

CTlsStream::~CTlsStream()
{
    if (m_ssl)
        SSL_free(m_ssl);
    ERR_clear_error();
}

CTlsStream::Io CTlsStream::Outcome(int ret)
{
    // Must directly follow the failed call, and come before the queue is cleared, because it reads
    // that queue.
    const int error = SSL_get_error(m_ssl, ret);
    ERR_clear_error();
    switch (error) {
    case SSL_ERROR_WANT_READ: return Io::WantRead;
    case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
    case SSL_ERROR_ZERO_RETURN: return Io::End;
    default:
        // A broken connection, or a protocol error; an end without close_notify is Io::End (the
        // context allows it).
        return Io::Failed;
    }
}

CTlsStream::Io CTlsStream::Handshake()
{
    if (!m_ssl)
        return Io::Failed;
    ERR_clear_error();
    const int ret = SSL_do_handshake(m_ssl);
    if (ret == 1)
        return Io::Ok;
    const Io io = Outcome(ret);
    // A peer that leaves during the handshake is a failure, not an orderly end.
    return io == Io::End ? Io::Failed : io;
}

// Keeps reading records until the buffer is full or the connection stops, so Ok may come with
// fewer than len bytes.
CTlsStream::Io CTlsStream::Read(void* buf, std::size_t len, std::size_t& got)
{
    got = 0;
    char* out = static_cast<char*>(buf);
    while (got < len) {
        ERR_clear_error();
        std::size_t n = 0;
        const int ret = SSL_read_ex(m_ssl, out + got, len - got, &n);
        if (ret != 1) {
            const Io io = Outcome(ret);
            // What arrived before the stop is handed over first; the stop shows at the next read.
            return got > 0 ? Io::Ok : io;
        }
        got += n;
    }
    return Io::Ok;
}

// The context allows partial writes, so put may be less than len. After WantRead or WantWrite, the
// same bytes must be offered again.
CTlsStream::Io CTlsStream::Write(const void* buf, std::size_t len, std::size_t& put)
{
    put = 0;
    ERR_clear_error();
    const int ret = SSL_write_ex(m_ssl, buf, len, &put);
    return ret == 1 ? Io::Ok : Outcome(ret);
}

// Moves offset by what was sent and by nothing on other outcomes. Ok with put at 0 means the end
// of the file.
CTlsStream::Io CTlsStream::SendFile(int fileFd, off_t& offset, std::size_t count, std::size_t& put)
{
    put = 0;
    if (KernelSends()) {
        ERR_clear_error();
        const ossl_ssize_t n = SSL_sendfile(m_ssl, fileFd, offset, count, 0);
        if (n < 0)
            return Outcome(static_cast<int>(n));
        offset += n;
        put = static_cast<std::size_t>(n);
        return Io::Ok;
    }
    // Reads a new block only when the last is used up or the caller has moved elsewhere. After
    // WantWrite neither holds, so the retry offers the same bytes again, as OpenSSL demands.
    if (m_blockStart == m_blockEnd || m_blockOffset != offset) {
        if (!m_block)
            m_block.reset(new char[kFileBlock]);
        const ssize_t n = ::pread(fileFd, m_block.get(), std::min(count, kFileBlock), offset);
        if (n < 0)
            return Io::Failed;
        m_blockStart = 0;
        m_blockEnd = static_cast<std::size_t>(n);
        m_blockOffset = offset;
        if (n == 0)
            return Io::Ok;  // the file's end
    }
    std::size_t n = 0;
    const Io io = Write(m_block.get() + m_blockStart, m_blockEnd - m_blockStart, n);
    if (io != Io::Ok)
        return io;
    // If 16384 bytes of a block went out, the start and the offset both grow by 16384, and the
    // next call goes on inside the block without touching the file.
    m_blockStart += n;
    offset += static_cast<off_t>(n);
    m_blockOffset = offset;
    put = n;
    return Io::Ok;
}

CTlsStream::Io CTlsStream::Shutdown()
{
    if (!m_ssl || m_shutDown)
        return Io::Ok;
    ERR_clear_error();
    const int ret = SSL_shutdown(m_ssl);
    // 0 means our notice is out but the peer's has not come; that is enough, as nobody waits for
    // it here.
    if (ret >= 0) {
        m_shutDown = true;
        return Io::Ok;
    }
    const Io io = Outcome(ret);
    // Not marked as done, so the caller can try again once the socket takes data.
    if (io == Io::WantWrite)
        return io;
    m_shutDown = true;  // nothing more can go out: the end is the connection's close
    return Io::Failed;
}

// Such bytes have already left the socket, so polling it would not report them.
bool CTlsStream::HasPending() const
{
    return m_ssl && SSL_has_pending(m_ssl) == 1;
}

bool CTlsStream::SessionReused() const
{
    return m_ssl && SSL_session_reused(m_ssl) == 1;
}

// Can turn true only once the handshake has set the sending keys, and only where kernel and cipher
// support it; otherwise SendFile goes through its own block.
bool CTlsStream::KernelSends() const
{
    return m_ssl && BIO_get_ktls_send(SSL_get_wbio(m_ssl)) != 0;
}

std::string CTlsStream::Protocol() const
{
    return m_ssl ? SSL_get_version(m_ssl) : "";
}
