#pragma once
// The data connection of a session: carries one download, upload or listing, then is
// retired by the session. Downloads go out with sendfile, uploads come in large blocks.
// Under PROT P the connection is secured first, and only by a client that resumes the
// control connection's TLS session.

#include "platform/FileHandle.h"
#include "platform/AsyncSocket.h"

#include <cstdint>
#include <string>
#include <vector>

class CFtpSession;

class CDataSocket : public CAsyncSocket {
public:
    enum Kind { None = 0, LongListing = 1, NameListing = 2, Download = 3, Upload = 4, MachineListing = 5 };

    explicit CDataSocket(CFtpSession& session) : m_session(session) {}

    bool IsConnected() const { return m_connected; }
    Kind GetKind() const { return m_kind; }

    // Hands over the work; it starts once the connection is up.
    void BeginDownload(CFileHandle file, std::int32_t fileId, std::int64_t size, std::int64_t from);
    void BeginUpload(CFileHandle file, bool dataArrivedEarly);
    void BeginListing(Kind kind, std::int32_t dirId);

    // The listing producer's side: the whole listing goes into one text, sent as the
    // connection drains.
    std::string& ListingText() { return m_listing; }
    void QueueLine(const std::string& line) { m_listing += line; }
    void FinishProducing();

    // The connection is up (connect notification, or a passive accept).
    void Connected();
    bool DataArrivedEarly() const { return m_earlyData; }
    std::int64_t BytesReceived() const { return m_received; }

protected:
    void OnConnect(int error) override;
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;
    void OnTlsReady(int error) override;

private:
    void Pump();
    void SendDownload();
    void SendListing();
    void ReceiveUpload();
    // One step of an upload: the bytes moved to the file, 0 at the end of the stream, or one
    // of these.
    static constexpr long kNothingYet = -1, kSocketFailed = -2, kFileRefused = -3, kCannotSplice = -4;
    long MoveUploadBytes();
    long MoveBySplice();
    long MoveByCopy();
    // Writes the first `n` bytes of the copy buffer to the file; false when it refuses them.
    bool WriteBuffer(std::size_t n);
    std::vector<char>& CopyBuffer();
    void Complete();
    // The end of a sent stream: close_notify first when secured; false while it waits.
    bool Finished();
    void Fail(const char* reply);

    CFtpSession& m_session;
    Kind m_kind = None;
    bool m_connected = false;
    bool m_done = false;
    std::int32_t m_id = 0;
    CFileHandle m_file;

    // Download
    std::int64_t m_size = 0;
    std::int64_t m_read = 0;
    off_t m_offset = 0;
    int m_lastPercent = -1;
    bool m_corked = false;

    // Upload
    bool m_earlyData = false;
    std::int64_t m_received = 0;
    std::int64_t m_lastKilobytes = 0;
    std::vector<char> m_buffer;           // when splice is not possible
    CFileHandle m_pipeRead, m_pipeWrite;  // socket -> pipe -> file without a copy through us

    // Listing
    std::string m_listing;
    std::size_t m_listingSent = 0;
    bool m_finishedProducing = false;
};
