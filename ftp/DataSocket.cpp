#include "ftp/DataSocket.h"

#include "ftp/FtpSession.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// How much one notification moves before the thread's other sockets get a turn.
constexpr std::int64_t kBurst = 64LL << 20;
constexpr std::size_t kUploadBlock = 1u << 20;
// What one send of a listing offers the socket: more than it takes at once on any link.
constexpr std::size_t kListingSend = 16u << 20;
const char* const kAborted = "426 Connection closed.  Transfer aborted.\r\n";

}  // namespace

void CDataSocket::BeginDownload(CFileHandle file, std::int32_t fileId, std::int64_t size, std::int64_t from)
{
    m_kind = Download;
    m_file = std::move(file);
    m_id = fileId;
    m_size = size;
    m_read = 0;
    m_lastPercent = -1;
    // sendfile reads at this offset, never at the file's own position.
    m_offset = static_cast<off_t>(from);
    if (m_connected)
        Pump();
}

void CDataSocket::BeginUpload(CFileHandle file, bool dataArrivedEarly)
{
    m_kind = Upload;
    m_file = std::move(file);
    m_received = 0;
    m_lastKilobytes = 0;
    int fds[2];
    // A secured stream is decrypted here: no splice past us.
    if (!m_session.ProtectsData() && ::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        m_pipeRead = CFileHandle(fds[0]);
        m_pipeWrite = CFileHandle(fds[1]);
        ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(kUploadBlock));  // best effort
    }
    // An upload only reads: no write notification is wanted.
    AsyncSelect(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE, false);
    if (m_connected && (dataArrivedEarly || m_earlyData))
        ReceiveUpload();
}

// `kind` must be one of the two listing kinds, because Pump chooses the work by it. Before the
// connection is up this only stores the request, and Connected starts it.
void CDataSocket::BeginListing(Kind kind, std::int32_t dirId)
{
    m_kind = kind;
    m_id = dirId;
    if (m_connected)
        Pump();
}

void CDataSocket::FinishProducing()
{
    m_finishedProducing = true;
}

void CDataSocket::OnConnect(int error)
{
    if (error != 0) {
        Fail("425 Can't open data connection.\r\n");
        return;
    }
    Connected();
}

void CDataSocket::Connected()
{
    if (m_session.ProtectsData() && !UsesTls()) {
        // The client's handshake comes first; OnTlsReady goes on. It resumes the control
        // connection's session, and needs no tickets of its own: a ticket arriving mid-upload
        // makes some clients (curl 7.88) take the upload for finished.
        if (!StartTls(m_session.TlsContext(), m_session.TlsSessionContext(), false))
            Fail("425 Can't open data connection.\r\n");
        return;
    }
    m_connected = true;
    Pump();
}

void CDataSocket::OnTlsReady(int error)
{
    if (m_done)
        return;
    // Only the client of the control connection holds its session: a connection that does not
    // resume it may be anybody's.
    if (error != 0 || !TlsSessionReused()) {
        Fail("425 Can't open data connection.\r\n");
        return;
    }
    Connected();
}

bool CDataSocket::Finished()
{
    if (m_corked) {
        m_corked = false;
        SetCork(false);
    }
    // close_notify is small and follows unacknowledged data: without this it would wait for the
    // client's delayed acknowledgement, and the client waits for it.
    if (IsSecured())
        SetNoDelay(true);
    return FinishTls();
}

void CDataSocket::Pump()
{
    if (m_done || !m_connected)
        return;
    switch (m_kind) {
    case Download: SendDownload(); break;
    case LongListing:
    case NameListing:
    case MachineListing:
        if (!m_finishedProducing) {
            if (!m_session.ProduceListing(*this, m_kind, m_id)) {
                Fail("451 Requested action aborted: local error in processing.\r\n");
                return;
            }
            FinishProducing();
        }
        SendListing();
        break;
    case Upload:
        if (m_earlyData)
            ReceiveUpload();
        break;
    case None: break;
    }
}

void CDataSocket::SendDownload()
{
    if (IsSecured() && !m_corked) {
        // TLS writes a record (16 KiB) at a time: corked, they leave in full segments, and the
        // client wakes once a segment rather than once a record.
        m_corked = true;
        SetCork(true);
    }
    std::int64_t moved = 0;
    while (!m_done) {
        // One call offers the rest of the burst: the socket takes what fits.
        const std::int64_t offered = kBurst - moved;
        long n = SendFile(m_file.Get(), &m_offset, static_cast<size_t>(offered));
        if (n == kError) {
            if (!IsWouldBlock(GetLastError()))
                Fail(kAborted);
            return;
        }
        if (n == 0) {
            if (Finished())
                Complete();
            return;
        }
        m_read += n;
        int percent = m_size > 0 ? static_cast<int>(m_read * 100 / m_size) : 100;
        if (percent != m_lastPercent && percent <= 100) {
            m_lastPercent = percent;
            m_session.SpyDownloadProgress(percent);
        }
        moved += n;
        // A plain socket that takes less than offered before the file's end is full, and asking
        // again would only hear so: the next write notification goes on. Past the end, one more
        // call finds whether the file has grown or is done. A secured one sends a block a call.
        if (moved >= kBurst || (n < offered && m_offset < m_size && !IsSecured())) {
            RequestWriteNotification();
            return;
        }
    }
}

void CDataSocket::SendListing()
{
    while (!m_done && m_listingSent < m_listing.size()) {
        const std::size_t left = m_listing.size() - m_listingSent;
        int sent = Send(m_listing.data() + m_listingSent, static_cast<int>(std::min<std::size_t>(left, kListingSend)));
        if (sent == kError) {
            if (!IsWouldBlock(GetLastError()))
                Fail(kAborted);
            return;
        }
        m_listingSent += static_cast<std::size_t>(sent);
    }
    if (!m_done && m_finishedProducing && m_listingSent == m_listing.size() && Finished()) {
        std::string().swap(m_listing);
        Complete();
    }
}

void CDataSocket::ReceiveUpload()
{
    if (!m_file.IsOpen()) {
        m_earlyData = true;
        // Leave the data in the socket until there is a file to write it to.
        AsyncSelect(FD_WRITE | FD_CONNECT | FD_CLOSE, false);
        return;
    }
    m_earlyData = false;
    std::int64_t moved = 0;
    while (!m_done && moved < kBurst) {
        const long n = MoveUploadBytes();
        // In FTP stream mode the sender closes the connection to mark the end of the file, so zero
        // bytes means success.
        if (n == 0) {
            m_file.Close();
            Complete();
            return;
        }
        if (n == kNothingYet)
            return;  // the next read notification goes on
        if (n == kSocketFailed) {
            Fail(kAborted);
            return;
        }
        if (n == kFileRefused) {
            Fail("553 Transfer aborted.  Allocation exceeded.\r\n");
            return;
        }
        m_received += n;
        moved += n;
        // Reports only when the count of whole kilobytes changes: going from 1000 to 1500 bytes
        // moves it from 0 to 1, going on to 2000 does not.
        std::int64_t kb = m_received / 1024;
        if (kb != m_lastKilobytes) {
            m_lastKilobytes = kb;
            m_session.SpyUploadProgress(m_received);
            m_session.TouchLastCommand();
        }
    }
}

// An open pipe means splicing is still in use; once closed, it stays closed for the rest of the
// upload. MoveBySplice returns kCannotSplice only when it has taken nothing from the socket, so
// falling through to the copy loses no bytes.
long CDataSocket::MoveUploadBytes()
{
    if (m_pipeWrite.IsOpen()) {
        const long n = MoveBySplice();
        if (n != kCannotSplice)
            return n;
        // This socket or file cannot splice: copy from now on.
        m_pipeRead.Close();
        m_pipeWrite.Close();
    }
    return MoveByCopy();
}

long CDataSocket::MoveBySplice()
{
    const long in = ReceiveToPipe(m_pipeWrite.Get(), kUploadBlock);
    if (in == 0)
        return 0;
    if (in < 0) {
        if (IsWouldBlock(GetLastError()))
            return kNothingYet;
        return GetLastError() == EINVAL ? kCannotSplice : kSocketFailed;
    }
    // Everything taken from the socket goes to the file before more is taken.
    for (long left = in; left > 0;) {
        ssize_t out =
            ::splice(m_pipeRead.Get(), nullptr, m_file.Get(), nullptr, static_cast<size_t>(left), SPLICE_F_MOVE);
        if (out < 0 && errno == EINTR)
            continue;
        if (out < 0 && errno == EINVAL) {
            // The file cannot take a splice: what sits in the pipe goes through a buffer, and
            // so does the rest of the upload.
            std::vector<char>& buffer = CopyBuffer();
            while (left > 0) {
                ssize_t got = ::read(m_pipeRead.Get(), buffer.data(), std::min<std::size_t>(buffer.size(), left));
                if (got <= 0 || !WriteBuffer(static_cast<std::size_t>(got)))
                    return kFileRefused;
                left -= got;
            }
            m_pipeRead.Close();
            m_pipeWrite.Close();
            return in;
        }
        if (out <= 0)
            return kFileRefused;
        left -= out;
    }
    return in;
}

long CDataSocket::MoveByCopy()
{
    std::vector<char>& buffer = CopyBuffer();
    int n = Receive(buffer.data(), static_cast<int>(buffer.size()));
    if (n == 0)
        return 0;
    if (n < 0)
        return IsWouldBlock(GetLastError()) ? kNothingYet : kSocketFailed;
    return WriteBuffer(static_cast<std::size_t>(n)) ? n : kFileRefused;
}

// A short write counts as a refusal, so a partly stored block fails the upload. The data must
// already be in m_buffer, which the callers fill through CopyBuffer.
bool CDataSocket::WriteBuffer(std::size_t n)
{
    return ::write(m_file.Get(), m_buffer.data(), n) == static_cast<ssize_t>(n);
}

std::vector<char>& CDataSocket::CopyBuffer()
{
    // Allocated on first use, so an upload that splices throughout never pays for the block.
    if (m_buffer.empty())
        m_buffer.resize(kUploadBlock);
    return m_buffer;
}

void CDataSocket::OnReceive(int)
{
    if (m_done)
        return;
    if (m_kind == Upload) {
        ReceiveUpload();
        return;
    }
    if (m_kind == None && !m_file.IsOpen() && m_connected) {
        // An upload may be about to start on this connection: keep its bytes.
        m_earlyData = true;
        AsyncSelect(FD_WRITE | FD_CONNECT | FD_CLOSE, false);
        return;
    }
    // Nothing is expected from the client on a download or listing: discard it.
    char sink[4096];
    while (Receive(sink, sizeof sink) > 0) {
    }
}

void CDataSocket::OnSend(int)
{
    if (m_done || !m_connected)
        return;
    if (m_kind == Download)
        SendDownload();
    else if (m_kind == LongListing || m_kind == NameListing || m_kind == MachineListing)
        SendListing();
}

void CDataSocket::OnClose(int error)
{
    if (m_done)
        return;
    switch (m_kind) {
    case Upload:
        if (!m_file.IsOpen()) {
            // The client sent everything before the file was ready.
            m_earlyData = true;
            return;
        }
        if (error != 0) {
            Fail(kAborted);
            return;
        }
        ReceiveUpload();
        break;
    case Download:
    case LongListing:
    case NameListing:
    case MachineListing:
        if (m_connected)
            Complete();
        break;
    case None:
        // A connection without work: it goes, nothing to report.
        if (m_earlyData)
            return;  // its data may still be read by an upload
        m_done = true;
        Close();
        m_session.DataSocketGone(*this);
        break;
    }
}

// m_done is set before Close so that a notification arriving from then on is ignored. The session
// is told last, because it retires this socket; callers touch no member after this returns.
void CDataSocket::Complete()
{
    m_done = true;
    m_file.Close();
    Close();
    m_session.TransferCompleted(*this);
}

// Ends the transfer in the same order as Complete, but hands the session the reply, a full FTP
// line including its CR LF.
void CDataSocket::Fail(const char* reply)
{
    m_done = true;
    m_file.Close();
    Close();
    m_session.TransferFailed(*this, reply);
}
