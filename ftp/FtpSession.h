#pragma once
// One FTP control connection: reads and splits command lines, dispatches them through
// the command table, and queues and sends replies. Lives in, and is owned by, its
// connection thread; every notification of its sockets arrives in that thread.

#include "ftp/DataSocket.h"
#include "platform/FileHandle.h"
#include "ftp/LineReader.h"
#include "ftp/MachineFacts.h"
#include "ftp/PassiveSocket.h"
#include "platform/AsyncSocket.h"
#include "platform/Message.h"
#include "platform/TlsContext.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CUserThread;
class CDBFile;
class CDBDirectory;
class CDBUser;
class QTimer;

class CDBFile;

class CFtpSession : public CAsyncSocket {
public:
    struct Params {
        CUserThread* thread = nullptr;
        Handle threadId = 0;
        Handle mainWindow = 0;
        int domainId = 0;
        std::string domainName;
        std::string peerAddress;
        unsigned defaultDataPort = 0;
        std::string hostName;
        std::string localAddress;
        // Null: no TLS is offered.
        std::shared_ptr<const CTlsContext> tls;
        int tlsRequired = 0;
        // The connection came to the implicit port: TLS starts before the greeting.
        bool implicitTls = false;
    };

    explicit CFtpSession(const Params& params);
    ~CFtpSession() override;

    // printf-style; the format carries the code and ends in "\r\n".
    void Reply(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void QueueRaw(const std::string& text);
    void AppendPending(const std::string& text);
    void IdleCheck();
    // The server is exiting: tells the client, and gives the reply a moment to leave.
    void ShutdownNotice();
    void SetSpyWindow(Handle spy) { m_spy = spy; }

    std::uint16_t ConnectionId() const { return m_connectionId; }
    Handle ThreadId() const { return m_threadId; }
    int DomainId() const { return m_domainId; }
    int IdleLimit() const { return m_idleLimit; }

    // Fields other threads read under the registry lock.
    const std::string& UserNameShown() const { return m_userNameShown; }
    const std::string& PeerAddress() const { return m_peerAddress; }
    const std::string& HostName() const { return m_hostName; }
    const std::string& ClientAddress() const { return m_clientAddress; }
    const std::string& AnonymousPassword() const { return m_anonPassword; }
    bool IsAnonymous() const { return m_anonymous; }
    // The user column of SITE WHO: "Anonymous (e-mail)" for a guest, else the name shown.
    std::string WhoLogin() const { return m_anonymous ? "Anonymous (" + m_anonPassword + ")" : m_userNameShown; }
    bool IsLoggedIn() const { return m_loggedIn; }
    int UserId() const { return m_userId; }
    bool HasSiteRight(int id) const { return id >= 1 && id <= 11 && m_siteRights[id]; }
    bool IsSecured() const { return m_secured.load(std::memory_order_relaxed); }

    // Command handlers; the table points at these.
    void OnNoop(const std::string&);
    void OnAllo(const std::string&);
    void OnSyst(const std::string&);
    void OnStat(const std::string&);
    void OnQuit(const std::string&);
    void OnPort(const std::string&);
    void OnPasv(const std::string&);
    void OnType(const std::string&);
    void OnMode(const std::string&);
    void OnStru(const std::string&);
    void OnRest(const std::string&);
    void OnRetr(const std::string&);
    void OnStor(const std::string&);
    void OnAbor(const std::string&);
    void OnList(const std::string&);
    void OnNlst(const std::string&);
    void OnStatPath(const std::string&);
    void OnMkd(const std::string&);
    void OnRmd(const std::string&);
    void OnDele(const std::string&);
    void OnRnfr(const std::string&);
    void OnRnto(const std::string&);
    void OnSite(const std::string&);
    void OnHelp(const std::string&);
    void OnHelpTopic(const std::string&);
    // SITE entries
    void SiteIdleShow(const std::string&);
    void SiteIdleSet(const std::string&);
    void SiteAnonSet(const std::string&);
    void SiteAnonShow(const std::string&);
    void SiteChmod(const std::string&);
    void SiteChgrp(const std::string&);
    void SiteChown(const std::string&);
    void SiteWho(const std::string&);
    void SiteMsg(const std::string&);
    void SiteUmsg(const std::string&);
    void SiteKick(const std::string&);
    void SiteDeny(const std::string&);
    void SiteAllow(const std::string&);
    // With the "Extensions" setting on
    void OnFeat(const std::string&);
    void OnOpts(const std::string&);
    void OnSize(const std::string&);
    void OnMdtm(const std::string&);
    void OnMfmt(const std::string&);
    void OnMlsd(const std::string&);
    void OnMlst(const std::string&);
    void OnEpsv(const std::string&);
    void OnEprt(const std::string&);
    void OnAppe(const std::string&);
    void OnArgumentMissing(const std::string&);
    void OnCwd(const std::string&);
    void OnCdup(const std::string&);
    void OnPwd(const std::string&);
    void OnUser(const std::string&);
    void OnPass(const std::string&);
    void OnAuth(const std::string&);
    void OnPbsz(const std::string&);
    void OnProt(const std::string&);
    void OnCcc(const std::string&);

    // Called once the session is attached to its connection.
    void Started();

protected:
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;
    void OnTlsReady(int error) override;

private:
    void Dispatch(const std::string& line);
    void HandleLine(CLineReader::Event event, const std::string& line);
    void SendQueued();
    void Enqueue(std::string chunk);
    // Commands are held back while the queued replies pass a bound (a client that sends without
    // reading) and while the reply to a failed login waits; lines read meanwhile wait in order.
    bool InputHeld() const;
    // Drops the lines read and not yet handled, and the bytes of a line begun.
    void DiscardInput();
    // Switches the reading of commands off or on again as InputHeld says.
    void UpdateInput();
    // A wrong password or an unknown user: counted, reported, and answered after the delay.
    void LoginFailed(const std::string& name);
    void AnswerFailedLogin(bool last);
    void SpyText(const std::string& text);
    void EndSession();
    std::string BuildGreeting() const;
    void AnonymousLogin(const std::string& password);
    void NamedLogin(const std::string& password);
    void LoadSiteRights();
    // What every login does: its message, the account's settings, the start directory and Last On.
    void QueueLoginMessage(const CDBUser& user, const std::string& last);
    void LoadAccount(const CDBUser& user);
    // The connection id: the cluster's when there is one, else the registry's own.
    void RegisterSession();
    // One of the account's Max Users slots, counted over the cluster when there is one; login and
    // address are what SITE WHO shows of the session from then on.
    bool TakeAccountSlot(int userId, int maxUsers, const std::string& login, const std::string& address);
    void EnterAccount(CDBUser& user);
    // The quiet change to the account's start directory after a login.
    void ChangeToStartDirectory(const std::string& path);

public:
    void PostToMainWindow(unsigned id, const std::string& text);
    // What the data connection tells its session.
    const std::string& DataAddress() const { return m_dataAddress; }
    void AcceptPassive(std::unique_ptr<CDataSocket> socket);
    void TransferCompleted(CDataSocket& socket);
    void TransferFailed(CDataSocket& socket, const char* reply);
    void DataSocketGone(CDataSocket& socket);
    // False when the database could not say what the listing holds.
    bool ProduceListing(CDataSocket& socket, CDataSocket::Kind kind, std::int32_t dirId);
    void SpyDownloadProgress(int percent);
    void SpyUploadProgress(std::int64_t bytes);
    void TouchLastCommand() { m_lastCommand = std::time(nullptr); }
    // PROT P is in force: data connections are secured, and must resume this session's TLS session.
    bool ProtectsData() const { return m_protectData && m_tlsContext; }
    const CTlsContext& TlsContext() const { return *m_tlsContext; }
    const std::string& TlsSessionContext() const { return m_tlsSessionContext; }

    // Permission tests of this session on one Files row (or a query row with its bits).
    template <class Row>
    bool CheckRead(const Row& r) const
    {
        return Grants(r.m_UserID.Value(), r.m_GroupID.Value(), r.m_UserRead.Value(), r.m_GroupRead.Value(),
                      r.m_OtherRead.Value());
    }
    template <class Row>
    bool CheckWrite(const Row& r) const
    {
        return Grants(r.m_UserID.Value(), r.m_GroupID.Value(), r.m_UserWrite.Value(), r.m_GroupWrite.Value(),
                      r.m_OtherWrite.Value());
    }
    template <class Row>
    bool CheckExecute(const Row& r) const
    {
        return Grants(r.m_UserID.Value(), r.m_GroupID.Value(), r.m_UserExecute.Value(), r.m_GroupExecute.Value(),
                      r.m_OtherExecute.Value());
    }
    // Guests are judged by the other bit alone; anyone else by any of the three clauses.
    bool Grants(std::int32_t ownerId, std::int32_t groupId, bool userBit, bool groupBit, bool otherBit) const
    {
        if (m_anonymous)
            return otherBit;
        return (m_userId == ownerId && userBit) || (m_groupId == groupId && groupBit) || otherBit;
    }
    // The Files row a path argument names, or none; entry, when given, receives that row.
    std::optional<std::int32_t> ResolvePath(const std::string& path, CDBFile* entry = nullptr) const;
    // The directory a new entry's path puts it in, or none.
    std::optional<std::int32_t> ResolveParentDir(const std::string& path) const;
    // The rights of this session on one entry, as MLSD and MLST's "perm" fact shows them.
    // `owns`, `inGroup`: the session's user owns the entry, its group is the entry's.
    std::string PermFact(bool directory, bool owns, bool inGroup, const bool bits[9], bool userRoot,
                         bool parentTakesFiles) const;
    // With the extensions on, a path's "." and ".." components are read before the walk.
    bool Normalises(const std::string& path) const;
    // The path from the root that a path argument names ("/a/b", "/" for the root).
    std::string AbsolutePath(const std::string& path) const;
    std::int32_t CurrentDirectory() const { return m_dirIds[m_depth]; }
    std::int32_t RootDirectory() const { return m_dirIds[0]; }

private:
    // The walk of ResolvePath from a directory, through the names of `rest`.
    std::optional<std::int32_t> Walk(std::int32_t position, std::string rest, CDBFile* entry) const;
    void ChangeDir(const std::string& path, bool verbose);
    enum class StartStep { None, Download, Upload, Listing };
    void StartTransfer(StartStep step);
    void RunStartStep(StartStep step);
    void DownloadStart();
    void UploadStart();
    void ListingStart();
    void StartListing(const std::string& path, bool hasPath, bool longForm);
    void Store(const std::string& path, bool append);
    // Whether the path names an entry within a second (another session is adding it).
    bool WaitForEntry(const std::string& path) const;
    // A passive socket on a free port (of "PassivePorts"), or a 425 reply and false; `address`
    // is the one to name (with `namesAddress`, "PassiveAddress" when set).
    bool OpenPassive(unsigned& port, std::string& address, bool namesAddress);
    // After "EPSV ALL" only EPSV sets up a data connection: true (with the reply) for the others.
    bool RefusedAfterEpsvAll(const char* verb);
    // One row's machine entry; `perm` holds the text its perm fact points at.
    MachineEntry MachineEntryOf(const CDBDirectory& row, std::string_view type, std::string_view name,
                                std::string& perm, bool parentTakesFiles) const;
    bool ProduceMachineListing(CDataSocket& socket, std::int32_t dirId);
    // "/" and the current directory's levels, as PWD shows them.
    std::string CurrentPath() const;
    // The data socket goes; it is freed once its notification has returned.
    void RetireDataSocket();
    // What completion and failure both do: no transfer, no data socket, no file.
    void EndTransfer(CDataSocket& socket);
    // The new or replaced file's row, the counters and the log row of a finished upload; returns
    // the ticket of the queued writes, which the final reply waits for.
    std::uint64_t RecordUpload(CDataSocket& socket);
    void SiteChangeOwnerOrGroup(const std::string& argument, bool group);
    void SiteLock(const std::string& login, bool lock);
    void ReapRetired() { m_retired.clear(); }
    // The switch of the control connection to TLS, once the reply that allows it has gone.
    void BeginTls();
    // TlsRequired refuses a plain login of this name.
    bool LoginNeedsTls(const std::string& name) const;
    // TlsRequired 2 refuses a data connection without PROT P.
    bool DataNeedsTls() const;
    void SpyNotify(unsigned id, std::uintptr_t value, const std::string* text = nullptr);

    // True when the description of that directory was already sent; marks it sent.
    bool DescriptionShown(std::int32_t dirId);

    // Identity and connection
    CUserThread* m_thread;
    Handle m_threadId;
    Handle m_mainWindow;
    int m_domainId;
    std::string m_domainName;
    std::uint16_t m_connectionId = 0;
    std::string m_peerAddress;
    std::string m_hostName;
    std::string m_localAddress;
    std::string m_clientAddress;
    Handle m_spy = 0;

    // Control input
    CLineReader m_reader;
    bool m_reading = false;
    bool m_readAgain = false;
    bool m_ending = false;

    // Output
    std::deque<std::string> m_queue;
    long m_BytesLeft = 0;
    std::size_t m_sendPos = 0;
    std::string m_pending;
    // What the queue holds: its bytes and a share for each chunk's own keeping.
    std::size_t m_queuedCost = 0;
    static constexpr std::size_t kChunkCost = 64;
    static constexpr std::size_t kOutputBound = 1u << 20;

    // Held input (see InputHeld)
    bool m_inputStopped = false;
    std::deque<std::pair<CLineReader::Event, std::string>> m_heldLines;
    std::time_t m_lastDrain = 0;  // when queued output last moved while input was held
    int m_loginFailures = 0;
    std::unique_ptr<QTimer> m_failDelay;
    bool m_failAnswerDue = false;

    // The "Extensions" setting as the command being handled read it.
    bool m_extended = false;
    bool m_epsvAll = false;
    unsigned m_mlstFacts = 0xff;  // the facts MLSD and MLST show (OPTS MLST)

    // Timing
    std::time_t m_lastCommand = 0;
    int m_idleLimit = 600;

    // Login and account
    std::string m_userName;
    bool m_anonymous = false;
    bool m_loggedIn = false;
    int m_userId = 0;
    int m_groupId = 0;
    std::string m_userNameShown = "Unknown";
    std::string m_anonPassword;
    unsigned m_ratio = 0;
    std::int32_t m_spaceLimit = 0;  // units of 1000 bytes
    std::int64_t m_spaceUsed = 0;   // bytes
    bool m_renameOwnFiles = false;
    bool m_deleteOwnFiles = false;
    bool m_overwriteOwnFiles = false;
    bool m_siteRights[12] = {};  // indexed by site command id 1 to 11
    std::int64_t m_downloadBytes = 0;
    std::int64_t m_uploadBytes = 0;

    // Current directory: entry 0 of the id stack is the account's root
    static constexpr int kMaxDepth = 49;
    std::int32_t m_dirIds[kMaxDepth + 1] = {};
    std::string m_dirNames[kMaxDepth + 1];
    int m_depth = 0;
    std::vector<std::int32_t> m_shownDescriptions;

    // Data connection state
    std::string m_dataAddress;
    unsigned m_dataPort = 0;
    unsigned m_defaultDataPort = 0;  // the client's control port minus one
    std::string m_typeName = "ASCII";
    std::string m_structureName = "File";
    std::string m_modeName = "Stream";
    bool m_dataOpen = false;
    std::unique_ptr<CDataSocket> m_dataSocket;
    std::unique_ptr<CPassiveSocket> m_passive;
    std::vector<std::unique_ptr<CAsyncSocket>> m_retired;
    StartStep m_deferred = StartStep::None;
    std::int32_t m_listDirId = 0;
    bool m_listLong = false;
    bool m_listMachine = false;
    CFileHandle m_file;
    std::string m_fileName;
    std::int64_t m_fileSize = 0;
    std::int32_t m_fileId = 0;
    enum class UploadKind { None, NewFile, Replacing };
    UploadKind m_uploadKind = UploadKind::None;
    bool m_appending = false;  // APPE: the counters take only the bytes that came
    std::int32_t m_uploadDir = 0;
    std::string m_uploadPath;
    std::int64_t m_restartOffset = 0;
    std::int32_t m_renameFrom = 0;

    // TLS
    std::shared_ptr<const CTlsContext> m_tlsContext;
    int m_tlsRequired = 0;
    bool m_implicitTls = false;
    // Binds resumption to this control connection: its data connections, nobody else's.
    std::string m_tlsSessionContext;
    bool m_tlsAfterReply = false;  // AUTH answered; the handshake starts once the reply has left
    bool m_inputDiscard = false;   // what the client sent after AUTH, in the clear, is dropped
    bool m_pbszDone = false;
    bool m_protectData = false;
    std::atomic<bool> m_secured{false};
};

// The 24-character asctime form of a local time, without its newline.
std::string AscTime(std::time_t when);
// The multi-line reply form of a text under a three-digit code.
std::string FormatMultiLine(const std::string& text, const std::string& code);
