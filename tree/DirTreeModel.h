#pragma once
// The directory tree's nodes as the view shows them: labels, the strip's images, bold
// domains, and an expand button on every node not yet loaded. The model reads only when told
// to (the domains when it is made, one node's children in Load); asking whether a node has
// children never touches the database.

#include "tree/DirTreeNode.h"
#include "tree/DirTreeReads.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QIcon>
#include <QImage>

#include <functional>
#include <string>
#include <vector>

class CDirTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Builds the image strip and reads the domains: throws CDBException.
    explicit CDirTreeModel(QObject* parent = nullptr);
    ~CDirTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Users and directories can be dragged.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The invisible node above the domains.
    CDirTreeNode& Root() { return m_root; }
    const CDirTreeNode& Root() const { return m_root; }
    // Null for an invalid index (the root).
    CDirTreeNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const CDirTreeNode* node) const;
    // The node with that handle; null when it is gone (or was never this tree's).
    CDirTreeNode* NodeByHandle(std::uint32_t handle);

    // Reads and inserts the node's children unless it is loaded. A database error
    // (CDBException) leaves the node as it was, still unloaded.
    void Load(CDirTreeNode& node);
    // Appends nodes after the parent's children, each counted; the first new node, or null.
    CDirTreeNode* Append(CDirTreeNode& parent, std::vector<NodeRow> rows);
    CDirTreeNode* Append(CDirTreeNode& parent, NodeKind kind, std::int32_t id, const std::string& label);
    // Deletes the node and everything below it; its parent counts one child less.
    void Remove(CDirTreeNode* node);
    // Throws away the node's children, so that its next expansion reads them afresh.
    void Discard(CDirTreeNode& node);
    void SetLabel(CDirTreeNode& node, const std::string& label);
    void SetExpanded(CDirTreeNode& node, bool expanded);

    // Every node below `from` (not `from` itself), depth first, that `match` accepts.
    std::vector<CDirTreeNode*> Find(CDirTreeNode& from, const std::function<bool(const CDirTreeNode&)>& match);

    const QImage& Strip() const { return m_strip; }
    const QIcon& Image(int index) const;

private:
    CDirTreeNode m_root;
    QImage m_strip;
    std::vector<QIcon> m_images;
    // One font for every domain label: a fresh font per row costs the painter a font look-up each.
    QFont m_domainFont;
    // Handles start where another tree's are unlikely to be, so that a record left by a closed
    // window does not name a node of a new one.
    std::uint32_t m_nextHandle;
};
