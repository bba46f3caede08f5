#pragma once
// The worker thread of one accepted connection. It owns the connection's session;
// the session ends by ending this thread's loop, and the thread then reports its end
// to the main window and deletes itself.

#include "platform/MessageThread.h"
#include "platform/TlsContext.h"

#include <memory>
#include <string>

class CFtpSession;

class CUserThread : public CMessageThread {
public:
    struct Params {
        int socket = -1;
        int domainId = 0;
        std::string domainName;
        std::string peerAddress;
        unsigned defaultDataPort = 0;
        std::string localAddress;
        Handle mainWindow = 0;
        std::shared_ptr<const CTlsContext> tls;
        int tlsRequired = 0;
        bool implicitTls = false;
    };

    explicit CUserThread(Params params);
    ~CUserThread() override;

    // Called by the session, in this thread.
    void EndSession() { QuitLoop(); }

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    void OnThreadMessage(Message& msg) override;

private:
    Params m_params;
    Handle m_spy = 0;
    std::string m_hostName;
    std::unique_ptr<CFtpSession> m_session;
};
