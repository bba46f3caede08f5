#include "admin/ServerHost.h"

#include "db/DbError.h"
#include "db/Domains.h"
#include "db/TableRecords.h"
#include "ftp/ClusterMember.h"
#include "ftp/Messages.h"
#include "platform/LocalTime.h"
#include "platform/MessageTarget.h"
#include "platform/MessageThread.h"
#include "platform/Operator.h"
#include "platform/ServiceControl.h"
#include "upkeep/AutoRefresh.h"
#include "upkeep/RefreshState.h"
#include "upkeep/RefreshStatusWindow.h"
#include "upkeep/WindowlessStatus.h"

#include <QCoreApplication>
#include <QTimer>

#include <ctime>
#include <map>

// Besides receiving messages, it is the context object of the timer connection and the queued
// close requests, so neither can call the host once the sink is gone.
class CServerHost::Sink : public CMessageTarget {
public:
    explicit Sink(CServerHost& host) : m_host(host) {}

protected:
    void OnMessage(Message& msg) override { m_host.OnWindowMessage(msg); }

private:
    CServerHost& m_host;
};

CServerHost::CServerHost(CServiceRun& run, Window* window, IOperator& op, TlsSetup tls)
    : m_run(run), m_window(window), m_op(op), m_sink(std::make_unique<Sink>(*this))
{
    // Without a window nobody sees a status window: the run goes on unwatched.
    RefreshRunner runner = RunRefreshWithoutWindow;
    if (window)
        runner = [](const RefreshParams& p) { return RunRefreshInWindow(p); };
    m_autoRefresh = std::make_unique<CAutoRefresh>(m_op, std::move(runner));
    m_autoRefresh->Schedule();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(5000);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_sink.get(), [this] { OnTimer(); });
    m_timer->start();
    if (!m_timer->isActive())
        m_op.Tell("Unable to create timer.  Timouts will not occur.", OperatorIcon::Warning);

    // Another instance's sessions are seen within a second; a window of none needs none.
    if (window && Cluster()) {
        m_clusterTimer = std::make_unique<QTimer>();
        m_clusterTimer->setInterval(1000);
        QObject::connect(m_clusterTimer.get(), &QTimer::timeout, m_sink.get(), [this] { SyncCluster(); });
        m_clusterTimer->start();
    }

    if (tls.context && tls.implicitPort != 0) {
        m_implicitListener = std::make_unique<CListenSocket>(*this, tls, true);
        m_implicitListener->Start();
    }
    m_listener = std::make_unique<CListenSocket>(*this, std::move(tls));
    m_listener->Start();
}

void CServerHost::SyncCluster()
{
    CClusterMember* cluster = Cluster();
    if (!cluster || m_closed)
        return;
    try {
        std::map<int, std::string> domains;
        CDBHome home;
        home.Open();
        for (; !home.IsEOF(); home.MoveNext())
            domains[home.m_ID.Value()] = home.m_Name.Value();
        std::vector<RemoteConnection> rows;
        for (const ClusterSession& s : cluster->Sessions()) {
            if (s.instance == cluster->Instance())
                continue;
            RemoteConnection r;
            r.instance = s.instance;
            r.connectionId = s.connectionId;
            r.userName = s.login == "Unknown" ? "<unknown>" : s.login;
            r.domain = domains[s.domainId];
            r.when = FormatLocalTime("%X %x", s.started);
            rows.push_back(std::move(r));
        }
        m_connections.SyncRemote(rows);
    } catch (const CDBException&) {
        // The next turn tries again; the heartbeat tells the operator when the database is gone.
    }
}

CServerHost::~CServerHost()
{
    // A cancelled refresh may still be stopping; it must not outlive the database.
    RefreshState().WaitForWorker();
}

bool CServerHost::ListenAddress(std::string& address, unsigned& port) const
{
    return Listening() && m_listener->GetSockName(address, port);
}

Handle CServerHost::WindowHandle() const
{
    return m_sink->handle();
}

CListenSocket::Domain CServerHost::ChooseDomain(const std::string& localAddress)
{
    DomainChoice d = ::ChooseDomain(localAddress);
    return {d.id, d.name};
}

bool CServerHost::IsBlocked(int domainId, const std::string& peerAddress)
{
    // Without a domain nobody is let in; a database that cannot answer is the listener's to report.
    if (domainId == 0)
        return true;
    return ::IsBlocked(domainId, peerAddress);
}

void CServerHost::AddConnection(Handle thread, const std::string& domainName)
{
    m_connections.Add(thread, domainName, ConnectionTimeNow());
}

// The host does not own the receivers: each has to be removed before it is destroyed. Adding one
// twice gets it called twice; one removal takes out both entries.
void CServerHost::AddRecordChangeReceiver(IRecordChangeReceiver* receiver)
{
    m_receivers.push_back(receiver);
}

void CServerHost::RemoveRecordChangeReceiver(IRecordChangeReceiver* receiver)
{
    std::erase(m_receivers, receiver);
}

// Goes through a copy, so a receiver may add or remove entries while it is being told. One removed
// during the round is still called, so it has to live until the round ends.
void CServerHost::NotifyUserChanged(int userId)
{
    for (auto* r : std::vector(m_receivers))
        r->UserChanged(userId);
}

void CServerHost::NotifyGroupChanged(int groupId)
{
    for (auto* r : std::vector(m_receivers))
        r->GroupChanged(groupId);
}

void CServerHost::OnTimer()
{
    for (Handle t : m_connections.Threads())
        CMessageThread::PostThreadMessage(t, Message{WM_SESSION_TICK});
    m_autoRefresh->Tick(static_cast<std::int64_t>(std::time(nullptr)));
}

void CServerHost::OnWindowMessage(Message& msg)
{
    switch (msg.id) {
    case WM_CONNECTION_CLOSED:
        m_connections.Apply(msg);
        if (m_connections.Empty() && m_exitPending) {
            m_exitPending = false;
            PostCloseRequest();
        }
        break;
    case WM_CONNECTION_USER:
    case WM_CONNECTION_DOWNLOAD:
    case WM_CONNECTION_UPLOAD:
    case WM_CONNECTION_ACTION: m_connections.Apply(msg); break;
    case WM_CONSOLE_MESSAGE:
        // Without a window nothing shows it; the text is released with the message.
        if (m_window && msg.text)
            m_window->ConsoleMessage(*msg.text);
        break;
    case WM_SHOW_MAIN_WINDOW:
        if (m_window)
            m_window->ShowFromOtherCopy();
        break;
    default: break;
    }
}

void CServerHost::OnStopControl()
{
    if (m_closed)
        return;  // a repeated stop signal after the end
    // Announced before the close request, because Close() ends a service only when StopRequested()
    // is true.
    if (m_run.IsService())
        m_run.BeginStop(SERVICE_CONTROL_STOP);
    PostCloseRequest();
}

void CServerHost::PostCloseRequest()
{
    // Queued even when called on the main thread, so the handler that asked has returned before
    // Close() starts.
    QMetaObject::invokeMethod(
        m_sink.get(),
        [this] {
            if (m_window)
                m_window->RequestClose();
            else
                Close();
        },
        Qt::QueuedConnection);
}

CServerHost::CloseResult CServerHost::Close()
{
    // Close requests queued before the end (the last session's, a repeated stop signal)
    // find it done: the stop is reported once.
    if (m_closed)
        return CloseResult::Closed;
    if (m_run.IsService() && !m_run.StopRequested()) {
        if (m_window)
            m_window->Hide();
        return CloseResult::Hidden;
    }
    if (m_exitPending)
        return CloseResult::Waiting;
    const bool wasListening = Listening();
    const bool implicitWasListening = m_implicitListener && m_implicitListener->IsOpen();
    if (m_listener)
        m_listener->Close();
    if (m_implicitListener)
        m_implicitListener->Close();
    if (!m_connections.Empty()) {
        OperatorAnswer a = m_op.Ask("There are still users connected.  Really exit?", OperatorButtons::OkCancel,
                                    OperatorAnswer::Ok, OperatorIcon::Warning);
        if (a == OperatorAnswer::Ok) {
            m_exitPending = true;
            for (Handle t : m_connections.Threads()) {
                Message end{WM_SESSION_END};
                end.wParam = kSessionEndShutdown;  // each client hears "421 Server shutting down."
                CMessageThread::PostThreadMessage(t, std::move(end));
            }
        } else {
            if (m_run.IsService())
                m_run.CancelStop();
            // The operator keeps the server running: it takes new connections again.
            if (wasListening)
                m_listener->Resume();
            if (implicitWasListening)
                m_implicitListener->Resume();
        }
        return CloseResult::Waiting;
    }
    m_timer->stop();
    if (m_clusterTimer)
        m_clusterTimer->stop();
    m_closed = true;
    if (m_run.IsService())
        m_run.ReportStopped();
    QCoreApplication::exit(0);
    return CloseResult::Closed;
}
