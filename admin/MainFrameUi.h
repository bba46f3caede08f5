#pragma once
// The main window's menus, toolbars and status bar, built on the frame from the
// command table. The bars' switches and the arrangement of the child windows are
// handled here; every other command goes to the frame's handler by number.

#include "admin/LockIndicators.h"
#include "admin/MenuCommands.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

class CStatusClock;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QObject;

class CMainFrameUi {
public:
    // The frame's central widget, when there is one, is its QMdiArea.
    CMainFrameUi(QMainWindow& frame, std::function<void(int commandId)> onCommand);
    ~CMainFrameUi();
    CMainFrameUi(const CMainFrameUi&) = delete;
    CMainFrameUi& operator=(const CMainFrameUi&) = delete;

    // Null for a number that is not in the command table. The action of the command's row;
    // a command placed in further menus has one more action there (Actions).
    QAction* Action(int id) const;
    std::vector<QAction*> Actions(int id) const;
    // Both apply to every place of the command.
    void SetEnabled(int id, bool enabled);
    // The frame sets the check marks of the View toggles: choosing one does not.
    void SetChecked(int id, bool checked);

    // The menus the active child window brings are shown, every other child's hidden.
    void ShowChildMenus(ChildKind active);

    // The bar layout, in the settings under section "DockState": key "Layout"
    // (the toolbars' places and visibility) and key "StatusBar" (1 shown, 0 hidden).
    void RestoreDockState();
    void SaveDockState();

    QLabel* ClockPane() const;
    QLabel* LockPane(LockKey which) const;
    QMenu* Menu(MenuId menu) const;
    QToolBar* Bar(BarId bar) const;

private:
    void OnTriggered(int id, bool checked);
    void SetBarVisible(int id, bool visible);
    void SyncBarChecks();
    void ArrangeChildren(int id);

    QMainWindow& m_frame;
    std::function<void(int)> m_onCommand;
    std::unique_ptr<QObject> m_owner;  // the actions, and the context of every connection
    std::map<int, QAction*> m_actions;
    std::multimap<int, QAction*> m_places;  // the further places of commands
    std::map<MenuId, QMenu*> m_menus;
    QPointer<QToolBar> m_tools;
    QPointer<QToolBar> m_rebar;
    QPointer<QStatusBar> m_status;
    std::unique_ptr<CLockIndicators> m_locks;
    std::unique_ptr<CStatusClock> m_clock;
};
