#include "admin/MainFrame.h"

#include "admin/AboutBox.h"
#include "admin/CommandTable.h"
#include "admin/HelpWindow.h"
#include "admin/MainFrameUi.h"
#include "admin/SplashWindow.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Domains.h"
#include "ftp/Messages.h"
#include "platform/MessageThread.h"
#include "platform/Operator.h"
#include "platform/ServiceControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QTimer>

class CMainFrame::Sink : public CMessageTarget {
public:
    explicit Sink(CMainFrame& frame) : m_frame(frame) {}

protected:
    void OnMessage(Message& msg) override { m_frame.OnWindowMessage(msg); }

private:
    CMainFrame& m_frame;
};

CMainFrame::CMainFrame(CServiceRun& run, bool withSplash) : m_run(run), m_sink(std::make_unique<Sink>(*this))
{
    setWindowTitle("Borvane");
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    resize(800, 560);
    m_ui = std::make_unique<CMainFrameUi>(*this, [this](int id) { OnCommand(id); });
    if (withSplash)
        new CSplashWindow(this);  // shows itself, and goes by itself

    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(5000);
    QObject::connect(m_timer.get(), &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start();
    if (!m_timer->isActive())
        Operator().Tell("Unable to create timer.  Timouts will not occur.", OperatorIcon::Warning);

    m_listener = std::make_unique<CListenSocket>(*this);
    m_listener->Start();
    m_ui->RestoreDockState();
}

CMainFrame::~CMainFrame() = default;

Handle CMainFrame::WindowHandle() const
{
    return m_sink->handle();
}

CListenSocket::Domain CMainFrame::ChooseDomain(const std::string& localAddress)
{
    try {
        DomainChoice d = ::ChooseDomain(localAddress);
        return {d.id, d.name};
    } catch (const CDBException& e) {
        Operator().Tell(e.Message(), OperatorIcon::Error);
        return {0, {}};
    }
}

bool CMainFrame::IsBlocked(int domainId, const std::string& peerAddress)
{
    // Without a domain, or when the rules cannot be read, nobody is let in.
    if (domainId == 0)
        return true;
    try {
        return ::IsBlocked(domainId, peerAddress);
    } catch (const CDBException& e) {
        Operator().Tell(e.Message(), OperatorIcon::Error);
        return true;
    }
}

void CMainFrame::AddConnection(Handle thread, const std::string& domainName)
{
    m_connections.Add(thread, domainName, ConnectionTimeNow());
}

void CMainFrame::AddRecordChangeReceiver(IRecordChangeReceiver* receiver)
{
    m_receivers.push_back(receiver);
}

void CMainFrame::RemoveRecordChangeReceiver(IRecordChangeReceiver* receiver)
{
    std::erase(m_receivers, receiver);
}

void CMainFrame::NotifyUserChanged(int userId)
{
    for (auto* r : std::vector(m_receivers))
        r->UserChanged(userId);
}

void CMainFrame::NotifyGroupChanged(int groupId)
{
    for (auto* r : std::vector(m_receivers))
        r->GroupChanged(groupId);
}

void CMainFrame::OnTimer()
{
    for (Handle t : m_connections.Threads())
        CMessageThread::PostThreadMessage(t, Message{WM_SESSION_TICK});
    // The automatic directory refresh tick runs here once it exists.
}

void CMainFrame::OnWindowMessage(Message& msg)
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
    case WM_CONNECTION_ACTION:
        m_connections.Apply(msg);
        break;
    case WM_CONSOLE_MESSAGE:
        // Shown by the console window once it exists; the text is released with the message.
        break;
    case WM_SHOW_MAIN_WINDOW:
        ShowFromOtherCopy();
        break;
    default:
        break;
    }
}

void CMainFrame::ShowFromOtherCopy()
{
    show();
    raise();
    activateWindow();
}

void CMainFrame::OnStopControl()
{
    if (m_run.IsService())
        m_run.BeginStop(SERVICE_CONTROL_STOP);
    PostCloseRequest();
}

void CMainFrame::PostCloseRequest()
{
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainFrame::OnCommand(int id)
{
    switch (id) {
    case Command::Exit:
        close();
        break;
    case Command::About:
        ShowAboutBox(this);
        break;
    case Command::HelpTopics:
    case Command::Help:
        ShowHelpTopics(this);
        break;
    case Command::ClearLog:
        ClearLog();
        break;
    default:
        break;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_run.IsService() && !m_run.StopRequested()) {
        hide();
        return;
    }
    if (m_exitPending)
        return;
    if (m_listener)
        m_listener->Close();
    if (!m_connections.Empty()) {
        OperatorAnswer a = Operator().Ask("There are still users connected.  Really exit?", OperatorButtons::OkCancel,
                                          OperatorAnswer::Ok, OperatorIcon::Warning);
        if (a == OperatorAnswer::Ok) {
            m_exitPending = true;
            for (Handle t : m_connections.Threads())
                CMessageThread::PostThreadMessage(t, Message{WM_SESSION_END});
        } else if (m_run.IsService()) {
            m_run.CancelStop();
        }
        return;
    }
    m_timer->stop();
    m_ui->SaveDockState();
    if (m_run.IsService())
        m_run.ReportStopped();
    event->accept();
    QCoreApplication::exit(0);
}

void CMainFrame::ClearLog()
{
    // Destructive: without an operator to answer, the default is to keep the log.
    if (Operator().Ask("Clearing activity log.  Are you really sure?", OperatorButtons::OkCancel,
                       OperatorAnswer::Cancel, OperatorIcon::Question) != OperatorAnswer::Ok)
        return;
    try {
        ExecuteSql("delete from log");
    } catch (const CDBException& e) {
        Operator().Tell(e.Message(), OperatorIcon::Error);
    }
}
