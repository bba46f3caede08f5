#pragma once
// The administration window: it shows the server host (listener, timer,
// connection bookkeeping, exit sequence) and carries the menus and child windows.

#include "admin/MenuCommands.h"
#include "admin/ServerHost.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class CConnections;
class IOperator;
class CDirFrame;
class CUserListView;
class CGroupListView;
class IGroupSheet;
struct GroupAdminSeams;
class IUserSheet;
struct UserAdminSeams;
class CConsole;
class QMdiArea;
class CServiceRun;
class CMainFrameUi;
class IReportShell;
class IPropertySheets;
class IDeletionPrompts;
class IFileListChoices;
struct DirWindowSeams;

class CMainFrame : public QMainWindow, private CServerHost::Window {
    Q_OBJECT
public:
    // withSplash: show the splash window while the frame is created (not in service mode).
    explicit CMainFrame(CServiceRun& run, bool withSplash = false, TlsSetup tls = {});
    ~CMainFrame() override;

    CServerHost& Host() { return *m_host; }
    CMainFrameUi* Ui() const { return m_ui.get(); }
    QMdiArea* Mdi() const { return m_mdi; }
    CConnections* ConnectionsView() const;
    CConsole* Console() const;
    CUserListView* UsersView() const;
    CGroupListView* GroupsView() const;
    CDirFrame* DirectoriesView() const;
    // The child window whose menus the menu bar shows.
    ChildKind ActiveChild() const;
    // The frame's commands by number, as the menus and toolbars trigger them.
    void OnCommand(int id);
    void ShowFromOtherCopy() override;
    // Where the Reports commands ask for the file name and open the result.
    void SetReportShell(std::unique_ptr<IReportShell> shell);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RequestClose() override;
    void Hide() override { hide(); }
    void ConsoleMessage(const std::string& text) override;
    void ClearLog();
    void RunReportCommand(int id);
    void ToggleConnections();
    void ToggleConsole();
    void ToggleUsers();
    UserAdminSeams UserSeams();
    void ToggleGroups();
    GroupAdminSeams GroupSeams();
    void ToggleDomains();
    DirWindowSeams DirSeams();
    void AddDomainFromMenu();
    // A command the active child window takes; false when it does not.
    bool RouteToActiveChild(int id);
    void SyncChildMenus();
    // Add Directory, Add Shared Directory, Cut, Copy and Paste as the directory tree allows them.
    void SyncTreeCommands();
    void SpyOnSelected();
    // The commands of a child window are there only while it is open.
    void SyncChildCommands();
    // Shows a single-instance child and clears its reference when it goes.
    template <class T>
    void ShowChild(QPointer<T>& child);

    // Every command and child window is handed this one; it follows the process's operator,
    // which start-up replaces once a service's window exists.
    IOperator& m_op;
    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<CMainFrameUi> m_ui;
    std::unique_ptr<CServerHost> m_host;
    QPointer<CConnections> m_connectionsView;
    QPointer<CConsole> m_console;
    QPointer<CUserListView> m_usersView;
    std::unique_ptr<IUserSheet> m_userSheet;
    QPointer<CGroupListView> m_groupsView;
    std::unique_ptr<IGroupSheet> m_groupSheet;
    std::unique_ptr<IReportShell> m_reportShell;
    QPointer<CDirFrame> m_dirFrame;
    std::unique_ptr<IPropertySheets> m_sheets;
    std::unique_ptr<IDeletionPrompts> m_prompts;
    std::unique_ptr<IFileListChoices> m_choices;
    // Context of the children's end notices; declared last so it goes first, before the
    // menus those notices touch, when the frame itself is destroyed.
    std::unique_ptr<QObject> m_childWatch = std::make_unique<QObject>();
};
