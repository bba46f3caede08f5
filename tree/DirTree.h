#pragma once
// The directory tree (CDirTree): domains, their groups, the users of each group, the
// group-shared directories, and below each user or shared directory the directories and
// links, read one level at a time when a node is first expanded. Its commands act on the
// selected node: the property sheets, the deletions, adding domains, groups and users,
// refreshing a directory from disk, and the index and description runs.
//
// A database error ends the command that met it and is told to the operator; the tree
// stays as it was for that node.

#include "tree/DirTreeModel.h"
#include "tree/DirWindowSeams.h"

#include <QTreeView>

#include <cstdint>
#include <functional>
#include <string>

class QMenu;

class CDirTree : public QTreeView {
    Q_OBJECT
public:
    // Reads the domains (throws CDBException); `seams` must outlive the tree.
    explicit CDirTree(const DirWindowSeams& seams, QWidget* parent = nullptr);
    ~CDirTree() override;

    CDirTreeModel& Model() { return *m_model; }

    // Told the directory whose files the list is to show, 0 for none.
    void SetShowDirectory(std::function<void(std::int32_t directoryId)> show) { m_showDirectory = std::move(show); }

    CDirTreeNode* SelectedNode() const;
    void Select(CDirTreeNode* node);
    // The selected node's id when it is of that kind, else 0 (also with nothing selected).
    std::int32_t GetSelectedDomain() const;
    std::int32_t GetSelectedGroup() const;
    std::int32_t GetSelectedUser() const;
    std::int32_t GetSelectedDirectory() const;

    // A command number (DirTreeCommandIds.h) on the selected node; false when it is not the
    // tree's. Disabled commands do nothing.
    bool OnCommand(int id);
    bool IsEnabled(int id) const;

    void Properties();
    void RootProperties();
    void Delete();
    void AddGroup();
    void AddUser();
    void AddDomain();
    void Refresh();
    void BuildIndexes();
    void AddDescriptions();

    // A domain added elsewhere: a bold root-level node at the end.
    void AppendDomainNode(std::int32_t domainId, const std::string& name);
    // An account or group added anywhere: shown under its loaded group or domain node.
    void InsertUserNode(std::int32_t userId);
    void InsertGroupNode(std::int32_t groupId);

    // The menu of the selected node's kind, as a right click or the menu key opens it.
    QMenu* ContextMenu() const { return m_menu; }
    void PopUpContextMenu(const QPoint& global);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnExpanded(const QModelIndex& index);
    void OnCollapsed(const QModelIndex& index);
    void OnSelectionChanged();
    void ShowDirectory(std::int32_t directoryId);
    bool RegisterDropTarget();
    std::int32_t SelectedOfKind(NodeKind kind) const;
    // The id of the selected node's domain node, 0 when there is none.
    std::int32_t DomainAbove(const CDirTreeNode& node) const;
    void RemoveDirectoryNodes(std::int32_t directoryId);

    const DirWindowSeams& m_seams;
    CDirTreeModel* m_model;
    QMenu* m_menu;
    std::function<void(std::int32_t)> m_showDirectory;
};
