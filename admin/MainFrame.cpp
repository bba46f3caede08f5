#include "admin/MainFrame.h"

#include "admin/AboutBox.h"
#include "admin/CommandTable.h"
#include "admin/HelpWindow.h"
#include "admin/MainFrameUi.h"
#include "admin/SplashWindow.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "platform/Operator.h"

#include <QCloseEvent>
#include <QMdiArea>

CMainFrame::CMainFrame(CServiceRun& run, bool withSplash)
{
    setWindowTitle("Borvane");
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    resize(800, 560);
    m_ui = std::make_unique<CMainFrameUi>(*this, [this](int id) { OnCommand(id); });
    if (withSplash)
        new CSplashWindow(this);  // shows itself, and goes by itself
    m_host = std::make_unique<CServerHost>(run, static_cast<CServerHost::Window*>(this));
    m_ui->RestoreDockState();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::ShowFromOtherCopy()
{
    show();
    raise();
    activateWindow();
}

void CMainFrame::RequestClose()
{
    close();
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
    if (m_host->Close() != CServerHost::CloseResult::Closed)
        return;
    m_ui->SaveDockState();
    event->accept();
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
