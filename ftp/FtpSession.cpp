#include "ftp/FtpSession.h"

#include "db/ActivityLog.h"
#include "db/DbError.h"
#include "ftp/AccountSlots.h"
#include "ftp/ClusterMember.h"
#include "ftp/Messages.h"
#include "ftp/SessionRegistry.h"
#include "ftp/UserThread.h"
#include "platform/MessageTarget.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"

#include <QTimer>

#include <chrono>
#include <random>

#include <poll.h>
#include <sys/socket.h>

CFtpSession::CFtpSession(const Params& p)
    : m_thread(p.thread), m_threadId(p.threadId), m_mainWindow(p.mainWindow), m_domainId(p.domainId),
      m_domainName(p.domainName), m_peerAddress(p.peerAddress), m_hostName(p.hostName), m_localAddress(p.localAddress),
      m_dataAddress(p.peerAddress), m_dataPort(p.defaultDataPort), m_defaultDataPort(p.defaultDataPort),
      m_tlsContext(p.tls), m_tlsRequired(p.tlsRequired), m_implicitTls(p.implicitTls)
{
    if (m_tlsContext) {
        std::random_device random;
        m_tlsSessionContext.resize(32);
        for (char& c : m_tlsSessionContext)
            c = static_cast<char>(random());
    }
    RegisterSession();
    // Queued, not sent: the socket is attached after construction, and its first
    // write notification sends the greeting.
    std::string greeting = FormatMultiLine(BuildGreeting(), "220");
    m_BytesLeft = static_cast<long>(greeting.size());
    m_sendPos = 0;
    m_queuedCost = greeting.size() + kChunkCost;
    m_queue.push_back(std::move(greeting));
    m_idleLimit = SettingInt("Timeout");
    m_lastCommand = std::time(nullptr);
}

CFtpSession::~CFtpSession()
{
    try {
        WriteLog(m_userId, m_clientAddress, LogLOGOUT, 0);
    } catch (const CDBException& e) {
        Operator().Tell(e.Message(), OperatorIcon::Error);
    }
    CSessionRegistry::Instance().Unregister(m_connectionId);
    if (CClusterMember* cluster = Cluster()) {
        // The row holds the account's slot in the cluster: it goes with the session.
        try {
            cluster->RemoveSession(m_connectionId);
        } catch (const CDBException& e) {
            Operator().Tell(e.Message(), OperatorIcon::Error);
        }
    }
    if (m_spy)
        CMessageTarget::Post(m_spy, Message{WM_SPY_SESSION_ENDED});
    m_queue.clear();
    m_BytesLeft = 0;
    if (m_userId != 0 && !Cluster())
        CAccountSlots::Instance().GiveBack(m_userId);
    // The control socket closes in the base destructor.
}

void CFtpSession::RegisterSession()
{
    if (CClusterMember* cluster = Cluster()) {
        try {
            m_connectionId = cluster->AddSession(m_domainId, m_peerAddress);
            CSessionRegistry::Instance().RegisterAs(this, m_connectionId);
            return;
        } catch (const CDBException& e) {
            // Served all the same; its login writes the row (or is refused when it cannot).
            Operator().Tell(e.Message(), OperatorIcon::Error);
        }
    }
    m_connectionId = CSessionRegistry::Instance().Register(this);
}

bool CFtpSession::TakeAccountSlot(int userId, int maxUsers, const std::string& login, const std::string& address)
{
    if (CClusterMember* cluster = Cluster())
        return cluster->ClaimLogin(m_connectionId, m_domainId, userId, maxUsers, login, address);
    return CAccountSlots::Instance().Take(userId, maxUsers);
}

void CFtpSession::EndSession()
{
    m_ending = true;
    m_thread->EndSession();
}

void CFtpSession::ShutdownNotice()
{
    Reply("421 Server shutting down.\r\n");
    // The loop ends next, and with it the session: what is still queued would be dropped, so
    // wait (briefly) for a client that reads slowly.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!m_queue.empty() && IsOpen() && !m_ending) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{Descriptor(), POLLOUT, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        SendQueued();
    }
    if (!IsOpen())
        return;
    // close_notify first, when the connection is secured, then the end of the stream.
    FinishTls();
    // The reply goes out ahead of the end of the stream. Input the client sent meanwhile is
    // read and dropped: closing with unread input would reset the connection, and a reset can
    // throw away the reply before the client reads it.
    ::shutdown(Descriptor(), SHUT_WR);
    char sink[4096];
    for (int i = 0; i < 64 && ::recv(Descriptor(), sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
}
