#pragma once
// The "Groups" window: every group of every domain, sortable by column, with Properties and
// Delete on its context menu and Add Group on the Insert key.

#include "accounts/GroupAdmin.h"
#include "accounts/GroupRows.h"
#include "accounts/ListSort.h"

#include <QWidget>

#include <vector>

class QMenu;
class QTreeWidget;

class CGroupListView : public QWidget {
    Q_OBJECT
public:
    explicit CGroupListView(GroupAdminSeams seams, QWidget* parent = nullptr);
    // Keeps the column widths, however the window goes: closed, or with the program.
    ~CGroupListView() override;

    // A group added elsewhere: appended at the end, whatever the order.
    void AppendGroup(std::int32_t groupId);

    QTreeWidget* List() const { return m_list; }
    QMenu* ContextMenu() const { return m_menu; }
    std::int32_t SelectedGroup() const;  // 0 when none

    void Properties();
    void Delete();
    void Add();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void SortBy(int column);

    GroupAdminSeams m_seams;
    QTreeWidget* m_list;
    QMenu* m_menu;
    CListSort m_sort;
    std::vector<GroupRow> m_rows;  // in the order shown
};
