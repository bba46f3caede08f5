// Data connections and transfers: PORT, PASV, TYPE, MODE, STRU, REST, RETR, STOR, ABOR,
// and how a transfer starts, completes and fails.
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/EntryMode.h"
#include "db/NewEntry.h"
#include "db/TableRecords.h"
#include "db/WriteBehind.h"
#include "ftp/ExtendedPort.h"
#include "ftp/FtpSession.h"
#include "ftp/Messages.h"
#include "ftp/PassivePorts.h"
#include "ftp/PhysicalPath.h"
#include "platform/MessageTarget.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"
#include "platform/Text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ReadFolderPath(std::int32_t id, std::string& path)
{
    // Only the physical folder of a file's parent is needed to open it: the small row.
    CDBFolderPath row;
    row.KeepLookups();
    if (!row.OpenById(id))
        return false;
    path = row.m_Path.Value();
    return true;
}

bool IsUserRoot(const CDBFile& row)
{
    return row.m_Parent.Value() == 0 && row.m_Size.Value() >= 0 && row.m_Directory.Value();
}

// The next port a passive socket tries, walking the local port range. Binding a port by
// number (the socket layer then allows address reuse) may take one whose earlier data
// connections still sit in TIME_WAIT; the kernel's own choice (port 0) may not, and under
// a steady stream of transfers those states fill the whole range within seconds. The socket
// listens without an accept notification: the connection is taken when a command needs it.
bool ListenOnFreePort(CPassiveSocket& socket, const std::string& address, unsigned& bound)
{
    static const auto range = [] {
        unsigned lo = 32768, hi = 60999;
        if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
            if (std::fscanf(f, "%u %u", &lo, &hi) != 2 || lo == 0 || hi < lo || hi > 65535) {
                lo = 32768;
                hi = 60999;
            }
            std::fclose(f);
        }
        return std::pair{lo, hi};
    }();
    static std::atomic<unsigned> next{static_cast<unsigned>(std::random_device{}())};
    // "PassivePorts" keeps the ports to its range, each tried once, and nothing outside it.
    if (const auto own = ParsePassivePorts(SettingString("PassivePorts"))) {
        const unsigned span = own->last - own->first + 1;
        const unsigned start = next.fetch_add(1, std::memory_order_relaxed);
        for (unsigned attempt = 0; attempt < span; ++attempt) {
            const unsigned port = own->first + (start + attempt) % span;
            if (socket.Create(port, CAsyncSocket::FD_CLOSE, address) && socket.Listen(1)) {
                bound = port;
                return true;
            }
            socket.Close();
        }
        return false;
    }
    const unsigned span = range.second - range.first + 1;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const unsigned port = range.first + next.fetch_add(1, std::memory_order_relaxed) % span;
        if (socket.Create(port, CAsyncSocket::FD_CLOSE, address) && socket.Listen(1)) {
            bound = port;
            return true;
        }
        socket.Close();
    }
    std::string local;
    return socket.Create(0, CAsyncSocket::FD_CLOSE, address) && socket.Listen(1) && socket.GetSockName(local, bound);
}

// Whether this host has the address, so that a socket can listen on it.
bool IsOwnAddress(const std::string& address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool own = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return own;
}

}  // namespace

void CFtpSession::SpyNotify(unsigned id, std::uintptr_t value, const std::string* text)
{
    if (!m_spy)
        return;
    Message m(id);
    m.lParam = value;
    if (text)
        m.data = text->c_str();
    if (!CMessageTarget::Send(m_spy, m))
        m_spy = 0;
}

void CFtpSession::SpyDownloadProgress(int percent)
{
    SpyNotify(WM_SPY_DOWNLOAD_PROGRESS, static_cast<std::uintptr_t>(percent));
}

void CFtpSession::SpyUploadProgress(std::int64_t bytes)
{
    SpyNotify(WM_SPY_UPLOAD_PROGRESS, static_cast<std::uintptr_t>(bytes));
}

bool CFtpSession::RefusedAfterEpsvAll(const char* verb)
{
    if (!m_extended || !m_epsvAll)
        return false;
    Reply("503 %s not allowed after EPSV ALL.\r\n", verb);
    return true;
}

void CFtpSession::OnPort(const std::string& argument)
{
    if (RefusedAfterEpsvAll("PORT"))
        return;
    int numbers[6] = {};
    std::size_t i = 0;
    for (int k = 0; k < 6; ++k) {
        int v = 0;
        while (i < argument.size() && std::isdigit(static_cast<unsigned char>(argument[i]))) {
            v = (v * 10 + (argument[i] - '0')) % 256;
            ++i;
        }
        numbers[k] = v;
        if (k < 5 && i < argument.size() && argument[i] == ',')
            ++i;
    }
    char address[32];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
    // Data goes only to the client itself, never to a third host.
    if (i != argument.size() || address != m_peerAddress) {
        Reply("500 'PORT %s': Unknown command\r\n", argument.c_str());
        return;
    }
    m_dataAddress = address;
    m_dataPort = static_cast<unsigned>(numbers[4] * 256 + numbers[5]);
    // One data connection set-up at a time: a passive port still waiting (say, after a RETR that
    // found nothing) would otherwise take the next transfer and wait for a client that connects
    // elsewhere.
    if (m_passive) {
        m_passive->Close();
        m_retired.push_back(std::move(m_passive));
    }
    Reply("200 PORT Command successful.\r\n");
}

bool CFtpSession::OpenPassive(unsigned& port, std::string& address, bool namesAddress)
{
    // A passive set-up replaces an earlier PORT: once it is used, transfers go to the default
    // data port again.
    m_dataPort = m_defaultDataPort;
    // The old port stops listening now: a late connection to it must not become our data socket.
    if (m_passive) {
        m_passive->Close();
        m_retired.push_back(std::move(m_passive));
    }
    // "PassiveAddress" is the address PASV's clients are told. Behind NAT or in a container this
    // host does not have it, and its connections arrive at the control connection's local address.
    // When the host has it, clients may come to either (many ignore the 227 address and use the
    // control connection's): the socket listens on both. EPSV names no address.
    const auto named = namesAddress ? ParsePassiveAddress(SettingString("PassiveAddress")) : std::nullopt;
    const std::string listenOn =
        named && *named != m_localAddress && IsOwnAddress(*named) ? std::string("0.0.0.0") : m_localAddress;
    auto passive = std::make_unique<CPassiveSocket>(*this);
    if (!ListenOnFreePort(*passive, listenOn, port)) {
        Reply("425 Can't open data connection.\r\n");
        return false;
    }
    address = named ? *named : m_localAddress;
    if (address.empty()) {
        unsigned unused = 0;
        passive->GetSockName(address, unused);
    }
    m_passive = std::move(passive);
    return true;
}

void CFtpSession::OnPasv(const std::string&)
{
    if (RefusedAfterEpsvAll("PASV"))
        return;
    unsigned port = 0;
    std::string address;
    if (!OpenPassive(port, address, true))
        return;
    // A dotted address as the system writes it: its dots become the reply's commas.
    std::replace(address.begin(), address.end(), '.', ',');
    Reply("227 Entering Passive mode (%s,%u,%u)\r\n", address.c_str(), (port >> 8) & 0xff, port & 0xff);
}

void CFtpSession::OnEpsv(const std::string& argument)
{
    const std::string a = ToUpperAscii(argument);
    if (a == "ALL") {
        m_epsvAll = true;
        Reply("200 EPSV ALL command successful.\r\n");
        return;
    }
    // We listen on IPv4 only.
    if (!a.empty() && a != "1") {
        if (std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; }))
            Reply("522 Network protocol not supported, use (1)\r\n");
        else
            Reply("501 Syntax error in parameters or arguments.\r\n");
        return;
    }
    unsigned port = 0;
    std::string address;
    if (!OpenPassive(port, address, false))
        return;
    Reply("229 Entering Extended Passive Mode (|||%u|)\r\n", port);
}

void CFtpSession::OnEprt(const std::string& argument)
{
    if (RefusedAfterEpsvAll("EPRT"))
        return;
    const auto target = ParseExtendedPort(argument);
    if (!target) {
        Reply("501 Syntax error in parameters or arguments.\r\n");
        return;
    }
    if (target->protocol != 1) {
        Reply("522 Network protocol not supported, use (1)\r\n");
        return;
    }
    // Data goes only to the client itself, never to a third host, as with PORT.
    if (target->address != m_peerAddress) {
        Reply("500 'EPRT %s': Unknown command\r\n", argument.c_str());
        return;
    }
    m_dataAddress = target->address;
    m_dataPort = target->port;
    if (m_passive) {
        m_passive->Close();
        m_retired.push_back(std::move(m_passive));
    }
    Reply("200 EPRT command successful.\r\n");
}

void CFtpSession::AcceptPassive(std::unique_ptr<CDataSocket> socket)
{
    if (m_dataSocket)
        m_retired.push_back(std::move(m_dataSocket));
    m_dataSocket = std::move(socket);
    // The passive socket's work is done: it accepts nothing more, and goes once its
    // notification has returned.
    if (m_passive) {
        m_passive->Close();
        m_retired.push_back(std::move(m_passive));
    }
    StartStep step = m_deferred;
    m_deferred = StartStep::None;
    if (step != StartStep::None)
        RunStartStep(step);
    if (m_dataSocket)
        m_dataSocket->Connected();
}

void CFtpSession::OnType(const std::string& a)
{
    if (EqualsNoCase(a, "A") || EqualsNoCase(a, "A N")) {
        m_typeName = "ASCII";
        Reply("200 TYPE set to 'A'.\r\n");
    } else if (EqualsNoCase(a, "A T") || EqualsNoCase(a, "A C")) {
        Reply("504 Type form must be 'N'\r\n");
    } else if (EqualsNoCase(a, "E N") || EqualsNoCase(a, "E T") || EqualsNoCase(a, "E C")) {
        Reply("504 Type EBCDIC not implemented.\r\n");
    } else if (EqualsNoCase(a, "I")) {
        m_typeName = "Image";
        Reply("200 TYPE set to 'I'.\r\n");
    } else if (EqualsNoCase(a, "L") || EqualsNoCase(a, "L 8")) {
        m_typeName = "Local";
        Reply("200 TYPE set to 'L'.\r\n");
    } else if (a.size() > 2 && (a[0] == 'L' || a[0] == 'l') && a[1] == ' ') {
        Reply("504 Byte size for 'L' must be 8.\r\n");
    } else {
        Reply("500 'TYPE %s': Unknown command\r\n", a.c_str());
    }
}

void CFtpSession::OnMode(const std::string& a)
{
    const char* name = EqualsNoCase(a, "S")   ? "Stream"
                       : EqualsNoCase(a, "B") ? "Block"
                       : EqualsNoCase(a, "C") ? "Compressed"
                                              : nullptr;
    if (!name) {
        Reply("500 'MODE %s': Unknown command\r\n", a.c_str());
        return;
    }
    m_modeName = name;
    Reply("200 MODE '%s' ok.\r\n", a.c_str());
}

void CFtpSession::OnStru(const std::string& a)
{
    if (EqualsNoCase(a, "F")) {
        m_structureName = "File";
        Reply("200 STRU '%s' ok.\r\n", a.c_str());
    } else if (EqualsNoCase(a, "R") || EqualsNoCase(a, "P")) {
        Reply("504 Unimplemented Structure type.\r\n");
    } else {
        Reply("500 'STRU %s': Unknown command\r\n", a.c_str());
    }
}

void CFtpSession::OnRest(const std::string& a)
{
    long long v = std::strtoll(a.c_str(), nullptr, 10);
    m_restartOffset = v < 0 ? 0 : v;
    Reply("350 Ready to resume file transfer at byte offset %lld\r\n", v);
}

void CFtpSession::StartTransfer(StartStep step)
{
    if (DataNeedsTls()) {
        Reply("521 Data connection cannot be opened with this PROT setting.\r\n");
        m_file.Close();
        return;
    }
    if (m_passive) {
        m_deferred = step;
        m_passive->TakeConnection();  // may start the step at once, in AcceptPassive
        return;
    }
    if (!m_dataSocket) {
        auto socket = std::make_unique<CDataSocket>(*this);
        if (!socket->Create(0, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE, m_localAddress)) {
            Reply("425 Can't open data connection.\r\n");
            m_file.Close();
            return;
        }
        if (!socket->Connect(m_dataAddress, m_dataPort)) {
            Reply("425 Can't open data connection.\r\n");
            m_file.Close();
            TouchLastCommand();
            return;
        }
        m_dataSocket = std::move(socket);
    }
    RunStartStep(step);
}

void CFtpSession::RunStartStep(StartStep step)
{
    switch (step) {
    case StartStep::Download: DownloadStart(); break;
    case StartStep::Upload: UploadStart(); break;
    case StartStep::Listing: ListingStart(); break;
    case StartStep::None: break;
    }
}

void CFtpSession::OnRetr(const std::string& path)
{
    if (m_dataOpen) {
        Reply("125 Data connection already open.  Transfer starting.\r\n");
        return;
    }
    // No connection held for the whole command: under load its lookups are mostly answered
    // from the recent ones, and need none.
    CDBFile row;
    if (!ResolvePath(path, &row)) {
        Reply("550 No such file.\r\n");
        return;
    }
    if (row.m_Directory.Value()) {
        Reply("550 %s: Not a file\r\n", path.c_str());
        return;
    }
    if (!CheckRead(row)) {
        Reply("550 %s: Access denied.\r\n", path.c_str());
        return;
    }
    const std::int64_t size = row.m_Size.Value();
    if (m_ratio != 0 && !(static_cast<std::int64_t>(m_ratio) * m_uploadBytes > size + m_downloadBytes)) {
        Reply("450-Download:Upload ratio too great.  Try uploading more first.\r\n"
              "450 UL:%lld  DL:%lld   Ratio: 1:%u  Bytes left: %lld\r\n",
              static_cast<long long>(m_uploadBytes), static_cast<long long>(m_downloadBytes), m_ratio,
              static_cast<long long>(static_cast<std::int64_t>(m_ratio) * m_uploadBytes - m_downloadBytes));
        return;
    }
    m_fileSize = size;
    m_fileName = row.m_Name.Value();
    m_fileId = row.m_ID.Value();
    std::string folder;
    int fd = -1;
    std::optional<std::string> physical;
    if (ReadFolderPath(row.m_Parent.Value(), folder) && (physical = JoinPhysical(folder, m_fileName))) {
        fd = ::open(physical->c_str(), O_RDONLY | O_CLOEXEC);
        // Readers share the file with each other, never with a writer.
        if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        Reply("550 %s: Unable to open.\r\n", path.c_str());
        return;
    }
    m_file = CFileHandle(fd);
    StartTransfer(StartStep::Download);
}

void CFtpSession::DownloadStart()
{
    const std::int64_t start = m_restartOffset;
    m_restartOffset = 0;
    PostToMainWindow(WM_CONNECTION_DOWNLOAD, m_fileName);
    Reply("150 File status OK.  Opening data connection for %s (%lld bytes).\r\n", m_fileName.c_str(),
          static_cast<long long>(m_fileSize));
    m_dataOpen = true;
    m_downloadBytes += m_fileSize;
    // Stored by the write-behind queue while the data moves. The final reply does not wait for
    // them: the client has its file either way, and a failed write reaches the operator.
    QueueLog(m_userId, m_clientAddress, LogDOWNLOAD, m_fileId);
    QueueCounterBump(Counter::UserDownloads, m_userId);
    QueueCounterBump(Counter::FileDownloads, m_fileId);
    SpyNotify(WM_SPY_DOWNLOAD_START, 0, &m_fileName);
    if (m_dataSocket)
        m_dataSocket->BeginDownload(std::move(m_file), m_fileId, m_fileSize, start);
}

void CFtpSession::OnStor(const std::string& path)
{
    Store(path, false);
}

void CFtpSession::OnAppe(const std::string& path)
{
    Store(path, true);
}

void CFtpSession::Store(const std::string& path, bool append)
{
    if (m_dataOpen) {
        Reply("125 Data connection already open.  Transfer starting.\r\n");
        return;
    }
    std::optional<CDatabase::Lease> lease(std::in_place, Database());
    m_fileId = 0;
    CDBFile existingRow;
    if (auto existing = ResolvePath(path, &existingRow)) {
        // The account's switch covers the user's own files; another user's file must also
        // grant write permission itself.
        const bool own = existingRow.m_UserID.Value() == m_userId;
        if (!m_overwriteOwnFiles || existingRow.m_Directory.Value() || (!own && !CheckWrite(existingRow))) {
            Reply("553 %s: Access denied.\r\n", path.c_str());
            return;
        }
        m_fileId = *existing;
    }
    std::size_t slash = path.rfind('/');
    const std::string name = CutTrailingBlanks(slash == std::string::npos ? path : path.substr(slash + 1));
    if (HasForbiddenCharacter(name) || !IsSafeName(name)) {
        Reply("553 %s: invalid file name.\r\n", path.c_str());
        return;
    }
    // A matching row is replaced where it is and under its own name: rows compare names
    // without case, the disk does not.
    m_fileName = m_fileId != 0 ? existingRow.m_Name.Value() : name;
    auto dirId = m_fileId != 0 ? std::optional<std::int32_t>(existingRow.m_Parent.Value()) : ResolveParentDir(path);
    CDBFile dir;
    if (!dirId || !dir.OpenById(*dirId)) {
        Reply("550 Unable to create file.  Invalid path.\r\n");
        return;
    }
    m_uploadDir = *dirId;
    // A directory that maps no folder takes no file.
    const auto physical = JoinPhysical(dir.m_Path.Value(), m_fileName);
    if (!CheckWrite(dir) || IsUserRoot(dir) || !dir.m_Directory.Value() || !physical) {
        Reply("550 Unable to write file.  Access denied.\r\n");
        return;
    }
    m_uploadPath = *physical;
    if (m_spaceLimit != 0 && m_spaceUsed / 1000 > m_spaceLimit) {
        Reply("550 Unable to write file.  Space exceeded.\r\n");
        return;
    }
    int fd = ::open(m_uploadPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
    // Nobody else may have the file open: lock first, truncate after. A file that is already
    // empty is left alone: a truncation to 0 makes ext4 write the whole upload out at close.
    struct stat st {};
    if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                    (!append && (::fstat(fd, &st) != 0 || st.st_size > 0) && ::ftruncate(fd, 0) != 0))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        Reply("550 Unable to write file.\r\n");
    } else {
        m_file = CFileHandle(fd);
        m_appending = append;
        lease.reset();
        StartTransfer(StartStep::Upload);
    }
    PostToMainWindow(WM_CONNECTION_ACTION, (append ? "APPE " : "STOR ") + path);
}

void CFtpSession::UploadStart()
{
    m_uploadKind = m_fileId != 0 ? UploadKind::Replacing : UploadKind::NewFile;
    m_dataOpen = true;
    Reply("150 File status OK.  Opening data connection.\r\n");
    SpyNotify(WM_SPY_UPLOAD_START, 0, &m_fileName);
    if (m_dataSocket)
        m_dataSocket->BeginUpload(std::move(m_file), m_dataSocket->DataArrivedEarly());
}

void CFtpSession::OnAbor(const std::string&)
{
    if (m_dataSocket) {
        RetireDataSocket();
        m_dataOpen = false;
        m_uploadKind = UploadKind::None;
        m_file.Close();
        TouchLastCommand();
    }
    Reply("226 Data connection closed.\r\n");
}

void CFtpSession::RetireDataSocket()
{
    if (m_dataSocket) {
        m_dataSocket->Close();
        m_retired.push_back(std::move(m_dataSocket));
    }
}

void CFtpSession::DataSocketGone(CDataSocket& socket)
{
    if (m_dataSocket.get() == &socket)
        RetireDataSocket();
}

void CFtpSession::TransferCompleted(CDataSocket& socket)
{
    if (m_spy)
        CMessageTarget::Post(m_spy, Message(WM_SPY_TRANSFER_END));
    const char* reply = "226 Transfer Complete.  Data connection closed.\r\n";
    const char* failed = "451 Requested action aborted: local error in processing.\r\n";
    if (m_uploadKind != UploadKind::None) {
        // The data is in; if its record is not, the client must not read that as success.
        std::uint64_t ticket = 0;
        try {
            ticket = RecordUpload(socket);
        } catch (const CDBException& e) {
            Operator().Tell(e.Message(), OperatorIcon::Error);
            reply = failed;
        }
        try {
            SettleWrites(ticket);
        } catch (const CDBException&) {
            reply = failed;  // the queue has told the operator
        }
    }
    EndTransfer(socket);
    Reply("%s", reply);
}

std::uint64_t CFtpSession::RecordUpload(CDataSocket& socket)
{
    CDatabase::Lease lease(Database());
    struct stat st {};
    std::int64_t size = socket.BytesReceived();
    if (::stat(m_uploadPath.c_str(), &st) == 0)
        size = st.st_size;
    std::int32_t rowId = m_fileId;
    if (m_uploadKind == UploadKind::NewFile) {
        CDBFile row;
        // No short names on this system: a file's Path stays empty.
        StartNewEntry(row, {m_fileName, "", m_uploadDir, m_domainId, m_userId, m_groupId, false, size,
                            static_cast<std::int64_t>(st.st_mtime), static_cast<std::int64_t>(st.st_mtime),
                            static_cast<std::int64_t>(st.st_atime)});
        SetEntryMode(row, "rw-r--r--");
        row.Update();
        rowId = static_cast<std::int32_t>(row.GetLastInsertedId());
    } else {
        // The replaced file's row shows what is on disk now; nothing else of it changes.
        CDBFile row;
        if (row.OpenById(m_fileId)) {
            row.Edit();
            row.m_Size = size;
            row.m_Modified = static_cast<std::int64_t>(st.st_mtime);
            row.Update();
        }
    }
    // An appended file grew by what came; a stored one is what came.
    const std::int64_t counted = m_appending ? socket.BytesReceived() : size;
    m_appending = false;
    m_uploadBytes += counted;
    m_spaceUsed += counted;
    const std::uint64_t bumped = QueueCounterBump(Counter::UserUploads, m_userId);
    Message uploaded(WM_CONNECTION_UPLOAD);
    uploaded.wParam = m_threadId;
    CMessageTarget::Post(m_mainWindow, std::move(uploaded));
    const std::uint64_t logged = QueueLog(m_userId, m_clientAddress, LogUPLOAD, rowId);
    return std::max(bumped, logged);
}

void CFtpSession::EndTransfer(CDataSocket& socket)
{
    m_uploadKind = UploadKind::None;
    m_appending = false;
    m_dataOpen = false;
    if (m_dataSocket.get() == &socket)
        RetireDataSocket();
    m_file.Close();
    TouchLastCommand();
}

void CFtpSession::TransferFailed(CDataSocket& socket, const char* reply)
{
    if (m_spy)
        CMessageTarget::Post(m_spy, Message(WM_SPY_TRANSFER_END));
    Message action(WM_CONNECTION_ACTION);
    action.wParam = m_threadId;
    CMessageTarget::Post(m_mainWindow, std::move(action));
    EndTransfer(socket);
    Reply("%s", reply);
}
