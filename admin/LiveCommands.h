#pragma once
// The running server's side of the live commands on its local socket (platform/LiveProtocol.h):
// who, kick, msg and broadcast do what SITE WHO and the Connections window's Kill, Message
// and Broadcast do, through the same procedures. Main thread only.

#include <string>

class CServerHost;

class CLiveCommands {
public:
    explicit CLiveCommands(CServerHost& host) : m_host(host) {}
    // One request line; the answer's lines, the closing one last.
    std::string Handle(const std::string& line);

private:
    CServerHost& m_host;
};
