#include "ftp/ListenSocket.h"

#include "db/DbError.h"
#include "ftp/LoginBans.h"
#include "ftp/UserThread.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

#include <cstdio>
#include <sys/socket.h>

PortSetting ReadPortSetting()
{
    constexpr int kLowest = 1, kHighest = 65535;
    PortSetting s;
    std::string shown;
    switch (Settings().TypeOf("Settings", "Port")) {
    case CSettingsStore::ValueType::Missing: s.port = static_cast<unsigned>(SettingInt("Port")); return s;
    case CSettingsStore::ValueType::Int: {
        const int port = SettingInt("Port");
        if (port >= kLowest && port <= kHighest) {
            s.port = static_cast<unsigned>(port);
            return s;
        }
        shown = std::to_string(port);
        break;
    }
    case CSettingsStore::ValueType::String:
        // A text never stands for the default: the operator meant some port, and it is not this one.
        shown = '"' + SettingString("Port") + '"';
        break;
    }
    s.refusal = "The \"Port\" setting (" + shown + ") must be a whole number from " + std::to_string(kLowest) + " to " +
                std::to_string(kHighest) + ".";
    return s;
}

bool CListenSocket::Start()
{
    if (m_implicitTls)
        return m_tls.context && m_tls.implicitPort != 0 && Open(m_tls.implicitPort);
    PortSetting setting = ReadPortSetting();
    if (!setting.refusal.empty()) {
        if (IsOpen())
            Close();
        m_port = 0;
        Operator().Tell(setting.refusal, OperatorIcon::Error);
        return false;
    }
    return Open(setting.port);
}

bool CListenSocket::Resume()
{
    return m_port != 0 && Open(m_port);
}

bool CListenSocket::Open(unsigned port)
{
    if (IsOpen())
        Close();
    m_port = port;
    char text[128];
    if (!Create(m_port, FD_ACCEPT)) {
        std::snprintf(text, sizeof text, "Failed to create socket for net port %u.  Error %d", port, GetLastError());
        Operator().Tell(text, OperatorIcon::Error);
        return false;
    }
    // A backlog of a few connections drops bursts of clients for seconds; take what the system allows.
    if (!Listen(SOMAXCONN)) {
        std::snprintf(text, sizeof text, "Unable to listen on net port %u.  Error %d.", port, GetLastError());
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
    p.tls = m_tls.context;
    p.tlsRequired = m_tls.required;
    p.implicitTls = m_implicitTls;
    auto* thread = new CUserThread(std::move(p));
    Handle id = thread->ThreadId();
    if (!thread->CreateThread()) {
        delete thread;  // closes the socket it still owns
        return;
    }
    m_host.AddConnection(id, domain.name);
}
