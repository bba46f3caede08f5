/*
 * Runs one connection's session inside its own message loop. Start-up builds the session and gives
 * it the socket; after that, messages posted by other threads are turned into session calls here,
 * so those calls run in the session's own thread. The end of the loop destroys the session and
 * then tells the main window.
 */
#include "ftp/UserThread.h"

#include "ftp/FtpSession.h"
#include "ftp/Messages.h"
#include "platform/AsyncSocket.h"
#include "platform/MessageTarget.h"
#include "platform/SettingsKeys.h"

#include <unistd.h>

CUserThread::CUserThread(Params params) : m_params(std::move(params)) {}

CUserThread::~CUserThread()
{
    // A thread that never ran still owns its socket.
    if (m_params.socket >= 0)
        ::close(m_params.socket);
}

bool CUserThread::InitInstance()
{
    // The lookup may block, but it holds up only this connection's thread.
    if (SettingInt("lookup") != 0)
        m_hostName = CAsyncSocket::ReverseLookup(m_params.peerAddress);

    CFtpSession::Params p;
    p.thread = this;
    p.threadId = ThreadId();
    p.mainWindow = m_params.mainWindow;
    p.domainId = m_params.domainId;
    p.domainName = m_params.domainName;
    p.peerAddress = m_params.peerAddress;
    p.defaultDataPort = m_params.defaultDataPort;
    p.hostName = m_hostName;
    p.localAddress = m_params.localAddress;
    p.tls = m_params.tls;
    p.tlsRequired = m_params.tlsRequired;
    p.implicitTls = m_params.implicitTls;
    m_session = std::make_unique<CFtpSession>(p);

    int fd = m_params.socket;
    // Ownership passes to the session; left in place, the descriptor would be closed a second time
    // by the destructor.
    m_params.socket = -1;
    if (!m_session->Attach(fd, CAsyncSocket::FD_ALL))
        return false;
    // Set before Started(), so that a spy window already known is in place when the session
    // starts.
    m_session->SetSpyWindow(m_spy);
    m_session->Started();
    return true;
}

void CUserThread::ExitInstance()
{
    // The session goes first, so the main window hears of the close only after it has been
    // destroyed.
    m_session.reset();
    Message closed{WM_CONNECTION_CLOSED};
    closed.lParam = ThreadId();
    CMessageTarget::Post(m_params.mainWindow, std::move(closed));
}

void CUserThread::OnThreadMessage(Message& msg)
{
    switch (msg.id) {
    case WM_SESSION_TICK:
        if (m_session)
            m_session->IdleCheck();
        break;
    case WM_SESSION_END:
        // The notice has to come before the loop is told to quit, while the session still exists.
        if (m_session && msg.wParam == kSessionEndShutdown)
            m_session->ShutdownNotice();
        QuitLoop();
        break;
    // A newer window simply replaces the older one.
    case WM_SPY_ATTACH:
        m_spy = static_cast<Handle>(msg.lParam);
        if (m_session)
            m_session->SetSpyWindow(m_spy);
        break;
    case WM_SPY_DETACH:
        // Only the window being followed may let go: an older window closing after a
        // newer one attached must not detach the newer one.
        if (m_spy == 0 || static_cast<Handle>(msg.lParam) != m_spy)
            break;
        m_spy = 0;
        if (m_session)
            m_session->SetSpyWindow(0);
        break;
    case WM_SESSION_MESSAGE:
        if (m_session && msg.text)
            m_session->AppendPending(*msg.text);
        break;
    default: break;
    }
}
