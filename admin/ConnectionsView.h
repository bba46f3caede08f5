#pragma once
// The Connections view: one row per live connection, each carrying its thread, with the
// commands that act on the selected rows (Kill, Spy, Message) on its context menu.

#include "admin/ConnectionList.h"

#include <QWidget>

#include <unordered_map>
#include <vector>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class CConnections : public QWidget {
    Q_OBJECT
public:
    // contextMenu: the commands offered at the right mouse button or Shift+F10. ownInstance: this
    // server's name in its cluster; with one, an Instance column tells whose each session is.
    CConnections(const CConnectionList& list, QMenu* contextMenu, QWidget* parent = nullptr,
                 std::string ownInstance = {});

    void AppendRow(const ConnectionEntry& entry);
    void UpdateRow(const ConnectionEntry& entry, CConnectionList::Column column);
    void RemoveRow(Handle thread);

    std::vector<Handle> SelectedThreads() const;
    QTreeWidget* List() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* Row(Handle thread) const;

    QTreeWidget* m_list;
    QMenu* m_contextMenu;
    std::string m_ownInstance;
    std::unordered_map<Handle, QTreeWidgetItem*> m_rows;  // a busy server updates rows thousands of times a second
};
