#pragma once
// The directory tree (CDirTree): domains, their groups, the users of each group, the
// group-shared directories, and below each user or shared directory the directories and
// links, read one level at a time when a node is first expanded. Its commands act on the
// selected node: the property sheets, the deletions, adding domains, groups and users,
// refreshing a directory from disk, and the index and description runs.
//
// Adding, moving and linking (DirTreeMoves.cpp): Add Directory, Add Shared Directory, Cut,
// Copy and Paste through the clipboard, nodes dragged inside the tree, and folders dropped from
// the desktop. Drops are handled once the drag loop has returned, never inside it.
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
class QMimeData;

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
    void AddDirectory();
    void AddSharedDirectory();
    void Cut();
    void Copy();
    void Paste();

    // Moves or links the source node's entry into the target node's directory (a user's root
    // for a user node), with the question "Create a link?" when `ask`, else by `cut`; the
    // nodes follow. Does nothing when the source is a user or either node is gone.
    void MoveOrLinkEntry(CDirTreeNode* target, CDirTreeNode* source, bool ask, bool cut);
    // The user of the source node into the target group node's group; the node follows.
    void MoveUserNode(CDirTreeNode* group, CDirTreeNode* user);

    // A domain added elsewhere: a bold root-level node at the end.
    void AppendDomainNode(std::int32_t domainId, const std::string& name);
    // An account or group added anywhere: shown under its loaded group or domain node.
    void InsertUserNode(std::int32_t userId);
    void InsertGroupNode(std::int32_t groupId);

    // The menu of the selected node's kind, as a right click or the menu key opens it.
    QMenu* ContextMenu() const { return m_menu; }
    void PopUpContextMenu(const QPoint& global);

signals:
    // What IsEnabled answers may have changed: the selection or the clipboard did.
    void CommandsChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
    // The directory a node stands for when entries are added to it: its own for a directory,
    // the root for a user, 0 for any other. Throws CDBException.
    std::int32_t TargetDirectory(const CDirTreeNode& node) const;
    // AddEntry, then a node for the new entry below `node` if that node is still there and loaded.
    void AddEntryBelow(CDirTreeNode* node, std::int32_t parentId, const std::string& name, const std::string& path,
                       std::int32_t linkTarget, std::int32_t sharedGroup);
    // The node a drop at `pos` lands on, when what it carries may land there.
    CDirTreeNode* DropTarget(const QMimeData* data, const QPoint& pos) const;
    bool HoldsClipRecord() const;
    void ForgetOwnClipRecord();
    // Runs `work` from the event loop once no drag loop of this tree is running: a drop onto
    // the tree from its own drag arrives while QDrag::exec is still on the stack.
    void RunAfterDrag(std::function<void()> work);

    const DirWindowSeams& m_seams;
    CDirTreeModel* m_model;
    QMenu* m_menu;
    std::function<void(std::int32_t)> m_showDirectory;
    bool m_inDrag = false;
    std::function<void()> m_afterDrag;
};
