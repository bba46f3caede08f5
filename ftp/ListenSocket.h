#pragma once
// The control-connection listener. Lives in the main thread; each accepted
// connection is given its domain, judged by the domain's admission rules and,
// when admitted, handed to a new connection thread.

#include "ftp/TlsSetup.h"
#include "platform/AsyncSocket.h"
#include "platform/Message.h"

#include <string>

// The "Port" setting as a port to listen on, or the refusal that names the key and its range.
struct PortSetting {
    unsigned port = 0;
    std::string refusal;  // empty when the port is acceptable
};
PortSetting ReadPortSetting();

class CListenSocket : public CAsyncSocket {
public:
    struct Domain {
        int id = 0;
        std::string name;
    };

    // What the listener needs from its owner, the main window. ChooseDomain and IsBlocked throw
    // CDBException when the database cannot answer.
    class Host {
    public:
        virtual ~Host() = default;
        virtual Domain ChooseDomain(const std::string& localAddress) = 0;
        virtual bool IsBlocked(int domainId, const std::string& peerAddress) = 0;
        virtual void AddConnection(Handle thread, const std::string& domainName) = 0;
        virtual Handle WindowHandle() const = 0;
    };

    // implicitTls: the listener of "TlsImplicitPort", whose sessions start in TLS at once.
    CListenSocket(Host& host, TlsSetup tls = {}, bool implicitTls = false)
        : m_host(host), m_tls(std::move(tls)), m_implicitTls(implicitTls)
    {}

    // Reads "Port" (the implicit listener: "TlsImplicitPort") and listens on all local
    // addresses; tells the operator on failure.
    bool Start();
    // Listens again on the port of the last Start, after a close the operator took back.
    bool Resume();
    unsigned Port() const { return m_port; }

protected:
    void OnAccept(int error) override;

private:
    bool Open(unsigned port);
    Host& m_host;
    TlsSetup m_tls;
    bool m_implicitTls;
    unsigned m_port = 0;
};
