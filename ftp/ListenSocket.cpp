#include "ftp/ListenSocket.h"

#include "db/DbError.h"
#include "ftp/LoginBans.h"
#include "ftp/UserThread.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"

#include <cstdio>
#include <sys/socket.h>

bool CListenSocket::Start()
{
    if (IsOpen())
        Close();
    int port = SettingInt("Port");
    m_port = static_cast<unsigned>(port);
    char text[128];
    if (port < 0 || port > 65535 || !Create(m_port, FD_ACCEPT)) {
        std::snprintf(text, sizeof text, "Failed to create socket for net port %d.  Error %d", port, GetLastError());
        Operator().Tell(text, OperatorIcon::Error);
        return false;
    }
    // A backlog of a few connections drops bursts of clients for seconds; take what the system allows.
    if (!Listen(SOMAXCONN)) {
        std::snprintf(text, sizeof text, "Unable to listen on net port %d.  Error %d.", port, GetLastError());
        Operator().Tell(text, OperatorIcon::Error);
        Close();
        return false;
    }
    return true;
}

void CListenSocket::OnAccept(int)
{
    CAsyncSocket accepted;
    if (!Accept(accepted))
        return;
    std::string peer, local;
    unsigned peerPort = 0, localPort = 0;
    if (!accepted.GetPeerName(peer, peerPort) || !accepted.GetSockName(local, localPort))
        return;
    // An address that guessed passwords too often is turned away as a Block rule would be.
    if (CLoginBans::Instance().IsBanned(peer, CLoginBans::Now(), SettingInt("BanFailures"), SettingInt("BanMinutes")))
        return;
    Domain domain;
    try {
        domain = m_host.ChooseDomain(local);
        if (m_host.IsBlocked(domain.id, peer))
            return;  // closed with the temporary, not one byte sent
    } catch (const CDBException& e) {
        // Without the database nobody can be served: say so rather than close in silence.
        Operator().Tell(e.Message(), OperatorIcon::Error);
        static constexpr char kUnavailable[] = "421 Service not available, closing control connection.\r\n";
        accepted.Send(kUnavailable, static_cast<int>(sizeof kUnavailable - 1));
        return;
    }

    CUserThread::Params p;
    p.socket = accepted.Detach();
    p.domainId = domain.id;
    p.domainName = domain.name;
    p.peerAddress = peer;
    p.defaultDataPort = peerPort - 1;
    p.localAddress = local;
    p.mainWindow = m_host.WindowHandle();
    auto* thread = new CUserThread(std::move(p));
    Handle id = thread->ThreadId();
    if (!thread->CreateThread()) {
        delete thread;  // closes the socket it still owns
        return;
    }
    m_host.AddConnection(id, domain.name);
}
