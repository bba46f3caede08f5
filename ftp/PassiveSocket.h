#pragma once
// The listening socket of PASV: takes the client's data connection, and only the client's.

#include "platform/AsyncSocket.h"

class CFtpSession;

class CPassiveSocket : public CAsyncSocket {
public:
    explicit CPassiveSocket(CFtpSession& session) : m_session(session) {}

protected:
    void OnAccept(int error) override;

private:
    CFtpSession& m_session;
};
