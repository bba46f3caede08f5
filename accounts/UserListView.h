#pragma once
// The "Users" window: every account of every domain, sortable by column, with Properties,
// Root Properties and Delete on its context menu and Add User on the Insert key.

#include "accounts/ListSort.h"
#include "accounts/UserAdmin.h"
#include "accounts/UserRows.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QMenu;
class QTreeWidget;

class CUserListView : public QWidget {
    Q_OBJECT
public:
    explicit CUserListView(UserAdminSeams seams, QWidget* parent = nullptr);
    // Keeps the column widths, however the window goes: closed, or with the program.
    ~CUserListView() override;

    // An account added elsewhere: appended at the end, whatever the order.
    void AppendUser(std::int32_t userId);
    // Someone logged in: the session stores Last On just after it says so, so the column is
    // read again a few times over the next seconds.
    void LoginNoticed();

    QTreeWidget* List() const { return m_list; }
    QMenu* ContextMenu() const { return m_menu; }
    // The selected account's ID, 0 when none.
    std::int32_t SelectedUser() const;

    void Properties();
    void RootProperties();
    void Delete();
    void Add();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void SortBy(int column);
    void RefreshLastOn();

    UserAdminSeams m_seams;
    QTreeWidget* m_list;
    QMenu* m_menu;
    CListSort m_sort;
    std::vector<UserRow> m_rows;  // in the order shown
    QTimer m_lastOnTimer;
    QElapsedTimer m_sinceLogin;
};
