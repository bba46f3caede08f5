#pragma once
// The listening socket of PASV: takes the client's data connection, and only the client's.

#include "platform/AsyncSocket.h"

class CFtpSession;

class CPassiveSocket : public CAsyncSocket {
public:
    explicit CPassiveSocket(CFtpSession& session) : m_session(session) {}

    // Hands the client's waiting connection to the session. None yet: the accept notification,
    // switched on now, brings it. A client connects before it sends the command that needs
    // the connection, so at that command it is nearly always waiting, and the thread is spared
    // a wakeup of its own for it.
    void TakeConnection();

protected:
    void OnAccept(int error) override;

private:
    CFtpSession& m_session;
};
