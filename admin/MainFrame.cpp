#include "admin/MainFrame.h"

#include "accounts/GroupListView.h"
#include "accounts/GroupSettings.h"
#include "accounts/ListWindow.h"
#include "accounts/UserListView.h"
#include "accounts/UserSettings.h"
#include "admin/AboutBox.h"
#include "admin/CommandIcons.h"
#include "admin/ConnectionCommands.h"
#include "admin/ConnectionsView.h"
#include "admin/Console.h"
#include "admin/HelpWindow.h"
#include "admin/MainFrameUi.h"
#include "admin/MenuCommands.h"
#include "admin/SettingsSheet.h"
#include "admin/SplashWindow.h"
#include "admin/SpyFrame.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/OperatorCommand.h"
#include "db/Queries.h"
#include "ftp/ClusterMember.h"
#include "platform/Operator.h"
#include "platform/ServiceControl.h"
#include "platform/SettingsStore.h"
#include "tree/AddDomain.h"
#include "tree/Choosers.h"
#include "tree/DirFrame.h"
#include "tree/DirTree.h"
#include "tree/EntryProperties.h"
#include "tree/QtDeletionPrompts.h"
#include "tree/QtFileListChoices.h"
#include "tree/QtPropertySheets.h"
#include "upkeep/AutoRefresh.h"
#include "upkeep/AutoRefreshDialog.h"
#include "upkeep/DescriptionDialogs.h"
#include "upkeep/QtReportShell.h"
#include "upkeep/RefreshOptionsDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

CMainFrame::CMainFrame(CServiceRun& run, bool withSplash, TlsSetup tls) : m_op(ProcessOperator())
{
    setWindowTitle("Borvane");
    setWindowIcon(ProgramIcon());
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    resize(800, 560);
    m_userSheet = std::make_unique<CUserSettings>(m_op, this);
    m_groupSheet = std::make_unique<CGroupSettings>(this);
    m_reportShell = std::make_unique<CQtReportShell>(this);
    m_sheets = std::make_unique<CQtPropertySheets>(m_op, this);
    m_prompts = std::make_unique<CQtDeletionPrompts>(this);
    m_choices = std::make_unique<CQtFileListChoices>(m_op, this);
    m_ui = std::make_unique<CMainFrameUi>(*this, [this](int id) { OnCommand(id); });
    connect(m_mdi, &QMdiArea::subWindowActivated, m_childWatch.get(), [this] { SyncChildMenus(); });
    SyncTreeCommands();
    // The File menu's sort marks show the file list's order as it stands.
    connect(m_ui->Menu(MenuId::File), &QMenu::aboutToShow, m_childWatch.get(), [this] {
        if (!m_dirFrame)
            return;
        for (int id : {Command::ByName, Command::BySize, Command::ByDate, Command::ByGroup, Command::ByOwner,
                       Command::ByComment, Command::Reverse})
            m_ui->SetChecked(id, m_dirFrame->IsChecked(id));
    });
    if (withSplash)
        new CSplashWindow(this);  // shows itself, and goes by itself
    m_host = std::make_unique<CServerHost>(run, static_cast<CServerHost::Window*>(this), m_op, std::move(tls));
    // Entries are kept whether or not the view is open; its rows only while it is.
    CConnectionList& list = m_host->Connections();
    list.SetAddListener([this](const ConnectionEntry& e) {
        if (m_connectionsView)
            m_connectionsView->AppendRow(e);
    });
    list.SetChangeListener([this](const ConnectionEntry& e, CConnectionList::Column c) {
        if (m_connectionsView)
            m_connectionsView->UpdateRow(e, c);
        if (c == CConnectionList::Column::Name && m_usersView)
            m_usersView->LoginNoticed();
    });
    list.SetRemoveListener([this](Handle thread) {
        if (m_connectionsView)
            m_connectionsView->RemoveRow(thread);
    });
    SyncChildCommands();
    m_ui->RestoreDockState();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full definitions.
CMainFrame::~CMainFrame() = default;

// The host can hide the frame through Window::Hide, so show comes first: activateWindow works on a
// visible window.
void CMainFrame::ShowFromOtherCopy()
{
    show();
    raise();
    activateWindow();
}

// A close asked for by the host takes the same way as one by the user: close() calls closeEvent,
// which asks m_host->Close() and may still keep the window open.
void CMainFrame::RequestClose()
{
    close();
}

void CMainFrame::OnCommand(int id)
{
    if (RouteToActiveChild(id))
        return;
    switch (id) {
    case Command::Exit: close(); break;
    case Command::About: ShowAboutBox(this); break;
    case Command::HelpTopics:
    case Command::Help: ShowHelpTopics(this); break;
    case Command::ClearLog: ClearLog(); break;
    case Command::Settings: {
        const CServiceRun& run = m_host->Run();
        CSettings sheet(m_op, Settings(),
                        std::string(run.IsService() ? "service mode, " : "interactive, ") +
                            ServiceStateName(run.Status().currentState),
                        this);
        sheet.exec();
        break;
    }
    case Command::AutoRefresh:
        ConfigureAutoRefresh(m_host->AutoRefresh(),
                             [this](AutoRefreshSettings& s) { return EditAutoRefreshSettings(s, this); });
        break;
    case Command::Connections: ToggleConnections(); break;
    case Command::Console: ToggleConsole(); break;
    case Command::Users: ToggleUsers(); break;
    case Command::AddUser: RunCommand(m_op, [this] { AddUser(0, 0, UserSeams()); }); break;
    case Command::Domains: ToggleDomains(); break;
    case Command::AddDomain: AddDomainFromMenu(); break;
    case Command::Groups: ToggleGroups(); break;
    case Command::AddGroup: RunCommand(m_op, [this] { AddGroup(0, GroupSeams()); }); break;
    case Command::Kill:
        if (m_connectionsView)
            KillConnections(m_connectionsView->SelectedThreads(), m_op, &m_host->Connections());
        break;
    case Command::Spy: SpyOnSelected(); break;
    case Command::Message:
        if (m_connectionsView)
            MessageConnections(m_connectionsView->SelectedThreads(), m_op, &m_host->Connections());
        break;
    case Command::Broadcast:
        // Every connection in the list, whether or not the view shows it.
        MessageConnections(m_host->Connections().AllHandles(), m_op, &m_host->Connections());
        break;
    case Command::UserReport:
    case Command::FileReport:
    case Command::TreeReport:
    case Command::LogReport: RunReportCommand(id); break;
    case Command::ClearConsole:
        if (m_console)
            m_console->Clear();
        break;
    default: break;
    }
}

// The previous shell is destroyed at once. The new one must not be null, since RunReportCommand
// dereferences it without a test.
void CMainFrame::SetReportShell(std::unique_ptr<IReportShell> shell)
{
    m_reportShell = std::move(shell);
}

void CMainFrame::RunReportCommand(int id)
{
    // The node selected in the directory window, when it is open.
    SelectedNodes selected;
    if (m_dirFrame) {
        const CDirTree* tree = m_dirFrame->Tree();
        selected = {tree->GetSelectedDomain(), tree->GetSelectedGroup(), tree->GetSelectedUser(),
                    tree->GetSelectedDirectory()};
    }
    const ReportKind kind = id == Command::UserReport   ? ReportKind::Users
                            : id == Command::FileReport ? ReportKind::Files
                            : id == Command::TreeReport ? ReportKind::Tree
                                                        : ReportKind::Log;
    RunCommand(m_op, [&] { RunReport(m_op, kind, selected, *m_reportShell); });
}

// QMainWindow calls this for each close(), whether it came from the Exit command, the title bar or
// RequestClose.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Refused in advance, so that the early return below leaves the window open. Only a result of
    // Closed gets as far as accept().
    event->ignore();
    if (m_host->Close() != CServerHost::CloseResult::Closed)
        return;
    // Saved on the way out and not on each change, so a close that the host holds back writes
    // nothing.
    m_ui->SaveDockState();
    event->accept();
}

void CMainFrame::ClearLog()
{
    // OK is the default, as on any box of OK and Cancel.
    if (m_op.Ask("Clearing activity log.  Are you really sure?", OperatorButtons::OkCancel, OperatorAnswer::Ok,
                 OperatorIcon::Question) != OperatorAnswer::Ok)
        return;
    RunCommand(m_op, [] { ClearActivityLog(); });
}

CConnections* CMainFrame::ConnectionsView() const
{
    return m_connectionsView;
}

CConsole* CMainFrame::Console() const
{
    return m_console;
}

// Text that arrives while the console is closed is dropped here. A console opened later starts
// without it.
void CMainFrame::ConsoleMessage(const std::string& text)
{
    if (m_console)
        m_console->Append(text);
}

// The lambda keeps a reference to the QPointer itself, so `child` must be one of the frame's
// members; a local variable would be gone by the time the child ends. The pointer must already be
// set, as it is dereferenced here.
template <class T>
void CMainFrame::ShowChild(QPointer<T>& child)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    // Closing then deletes the subwindow together with the child inside it, which is what emits
    // `destroyed`. Without this the window would only be hidden, the reference would stay set, and
    // the next toggle would try to close it again instead of opening a new one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(child->windowIcon());  // its own, or the program's
    // A child that closes itself clears the frame's reference and its check mark. Its QPointer
    // still holds it while `destroyed` is being emitted, when it is a T no longer: the reference
    // is cleared without being read. A single-instance child is replaced only once it is gone.
    connect(child, &QObject::destroyed, m_childWatch.get(), [this, &child] {
        child.clear();
        SyncChildCommands();
        SyncChildMenus();
    });
    child->show();
    m_mdi->setActiveSubWindow(sub);
    SyncChildMenus();
}

void CMainFrame::ToggleConnections()
{
    if (m_connectionsView) {
        m_connectionsView->parentWidget()->close();
        return;
    }
    auto* menu = new QMenu();
    for (int id : {Command::Kill, Command::Spy, Command::Message})
        menu->addAction(m_ui->Action(id));
    m_connectionsView =
        new CConnections(m_host->Connections(), menu, nullptr, Cluster() ? Cluster()->Instance() : std::string());
    m_connectionsView->setWindowIcon(CommandIcon(Command::Connections));
    menu->setParent(m_connectionsView, Qt::Popup);
    ShowChild(m_connectionsView);
    SyncChildCommands();
}

// Closing does not empty m_console at once: Qt deletes the subwindow later, from the event loop,
// and the `destroyed` handler in ShowChild then clears the pointer and the mark. If the child
// refuses to close, both stay as they are.
void CMainFrame::ToggleConsole()
{
    if (m_console) {
        m_console->parentWidget()->close();
        return;
    }
    m_console = new CConsole();
    m_console->setWindowIcon(CommandIcon(Command::Console));
    ShowChild(m_console);
    SyncChildCommands();
}

UserAdminSeams CMainFrame::UserSeams()
{
    UserAdminSeams seams(m_op);
    seams.sheet = m_userSheet.get();
    seams.pickGroup = [this](std::int32_t domainId) { return PickGroup(m_op, domainId, this); };
    seams.editEntryProperties = [this](std::int32_t entryId, std::string& name) {
        CQtPropertySheets sheets(m_op, this);
        CEntryProperties(m_op, sheets).EditEntryProperties(entryId, &name);
    };
    seams.userAdded = [this](std::int32_t id) {
        if (m_usersView)
            m_usersView->AppendUser(id);
        if (m_dirFrame)
            m_dirFrame->Tree()->InsertUserNode(id);
    };
    return seams;
}

void CMainFrame::ToggleUsers()
{
    if (m_usersView) {
        m_usersView->parentWidget()->close();
        return;
    }
    m_usersView = new CUserListView(UserSeams());
    m_usersView->setWindowIcon(CommandIcon(Command::Users));
    ShowChild(m_usersView);
    SyncChildCommands();
}

GroupAdminSeams CMainFrame::GroupSeams()
{
    GroupAdminSeams seams(m_op);
    seams.sheet = m_groupSheet.get();
    seams.groupAdded = [this](std::int32_t id) {
        if (m_groupsView)
            m_groupsView->AppendGroup(id);
        if (m_dirFrame)
            m_dirFrame->Tree()->InsertGroupNode(id);
    };
    return seams;
}

void CMainFrame::ToggleGroups()
{
    if (m_groupsView) {
        m_groupsView->parentWidget()->close();
        return;
    }
    m_groupsView = new CGroupListView(GroupSeams());
    m_groupsView->setWindowIcon(CommandIcon(Command::Groups));
    ShowChild(m_groupsView);
    SyncChildCommands();
}

void CMainFrame::SpyOnSelected()
{
    if (!m_connectionsView)
        return;
    for (Handle thread : m_connectionsView->SelectedThreads())
        if (thread < CConnectionList::kFirstRemoteHandle)  // another instance's traffic stays there
            OpenSpyWindow(m_op, m_mdi, thread);
}

DirWindowSeams CMainFrame::DirSeams()
{
    DirWindowSeams seams(m_op, UserSeams(), GroupSeams());
    seams.sheets = m_sheets.get();
    seams.prompts = m_prompts.get();
    seams.choices = m_choices.get();
    seams.refresh = [this](std::int32_t directoryId) -> std::optional<bool> {
        const std::optional<RefreshOutcome> outcome = RefreshDirectoryByHand(m_op, directoryId, this);
        if (!outcome)
            return std::nullopt;
        return outcome->directoriesAdded;
    };
    seams.buildIndex = [this](std::int32_t directoryId) { BuildIndexByHand(m_op, directoryId, this); };
    seams.addDescriptions = [this](std::int32_t directoryId) { return AddDescriptionsByHand(m_op, directoryId, this); };
    return seams;
}

void CMainFrame::ToggleDomains()
{
    if (m_dirFrame) {
        m_dirFrame->parentWidget()->close();
        return;
    }
    RunCommand(m_op, [this] { m_dirFrame = new CDirFrame(DirSeams(), Settings()); });
    if (!m_dirFrame)
        return;
    connect(m_dirFrame->Tree(), &CDirTree::CommandsChanged, m_childWatch.get(), [this] { SyncTreeCommands(); });
    ShowChild(m_dirFrame);
    // As large as its tree and columns ask, within the area it opens in.
    if (m_mdi->isVisible())
        m_dirFrame->parentWidget()->resize(m_dirFrame->parentWidget()->size().boundedTo(m_mdi->viewport()->size()));
    SyncChildCommands();
}

void CMainFrame::AddDomainFromMenu()
{
    // The same procedure whether or not the directory window is open; it shows the new domain.
    if (m_dirFrame) {
        m_dirFrame->Tree()->AddDomain();
        return;
    }
    AddDomain(m_op, *m_sheets);
}

ChildKind CMainFrame::ActiveChild() const
{
    // currentSubWindow still names the child when another application has the focus, where
    // activeSubWindow would give null and the child's menus would vanish.
    const QMdiSubWindow* sub = m_mdi->currentSubWindow();
    const QWidget* child = sub ? sub->widget() : nullptr;
    // This test has to come before the comparisons. The pointers of closed children are null too,
    // so a null `child` would match m_dirFrame and be taken for an open directory window.
    if (!child)
        return ChildKind::None;
    if (child == m_dirFrame.data())
        return ChildKind::Directories;
    if (child == m_usersView.data())
        return ChildKind::Users;
    if (child == m_groupsView.data())
        return ChildKind::Groups;
    if (child == m_connectionsView.data())
        return ChildKind::Connections;
    if (child == m_console.data())
        return ChildKind::Console;
    return ChildKind::None;
}

void CMainFrame::SyncChildMenus()
{
    m_ui->ShowChildMenus(ActiveChild());
    SyncTreeCommands();
}

void CMainFrame::SyncTreeCommands()
{
    const bool tree = ActiveChild() == ChildKind::Directories;
    for (int id : {Command::AddDirectory, Command::AddSharedDirectory, Command::Cut, Command::Copy, Command::Paste})
        m_ui->SetEnabled(id, tree && m_dirFrame->IsEnabled(id));
}

bool CMainFrame::RouteToActiveChild(int id)
{
    switch (ActiveChild()) {
    case ChildKind::Directories:
        // Adding a domain is the frame's own, so that it runs the same way with the window closed.
        return id != Command::AddDomain && m_dirFrame->OnCommand(id);
    case ChildKind::Users:
        if (id == Command::Properties)
            m_usersView->Properties();
        else if (id == Command::RootProperties)
            m_usersView->RootProperties();
        else if (id == Command::Delete)
            m_usersView->Delete();
        else
            return false;
        return true;
    case ChildKind::Groups:
        if (id == Command::Properties)
            m_groupsView->Properties();
        else if (id == Command::Delete)
            m_groupsView->Delete();
        else
            return false;
        return true;
    default: return false;
    }
}

CDirFrame* CMainFrame::DirectoriesView() const
{
    return m_dirFrame;
}

// Works out the state anew from the pointers instead of tracking changes, so calling it once too
// often does no harm. It must run after a pointer is set or cleared, not before.
void CMainFrame::SyncChildCommands()
{
    const bool view = !m_connectionsView.isNull(), console = !m_console.isNull();
    m_ui->SetChecked(Command::Connections, view);
    m_ui->SetChecked(Command::Console, console);
    m_ui->SetChecked(Command::Users, !m_usersView.isNull());
    m_ui->SetChecked(Command::Groups, !m_groupsView.isNull());
    m_ui->SetChecked(Command::Domains, !m_dirFrame.isNull());
    // These work on the selection in the connections view. Broadcast is left out because it takes
    // its threads from the host's list and needs no view.
    for (int id : {Command::Kill, Command::Spy, Command::Message})
        m_ui->SetEnabled(id, view);
    m_ui->SetEnabled(Command::ClearConsole, console);
}

CUserListView* CMainFrame::UsersView() const
{
    return m_usersView;
}

CGroupListView* CMainFrame::GroupsView() const
{
    return m_groupsView;
}
