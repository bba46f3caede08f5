#include "tree/DirTreeModel.h"

#include "tree/DirTreeImages.h"

#include <QFont>
#include <QRandomGenerator>

CDirTreeModel::CDirTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_strip(DirTreeStrip()), m_images(DirTreeIcons(m_strip)),
      m_nextHandle(QRandomGenerator::global()->generate() | 1u)
{
    m_domainFont.setBold(true);
    m_root.loaded = true;
    Append(m_root, ReadDomainNodes());
}

CDirTreeModel::~CDirTreeModel() = default;

CDirTreeNode* CDirTreeModel::Node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CDirTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CDirTreeModel::IndexOf(const CDirTreeNode* node) const
{
    // The root maps to the invalid index, Qt's own name for the top level, so the result can be
    // passed straight to beginInsertRows and beginRemoveRows.
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row, 0, const_cast<CDirTreeNode*>(node));
}

QModelIndex CDirTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const CDirTreeNode* above = parent.isValid() ? Node(parent) : &m_root;
    if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= above->children.size())
        return {};
    // The pointer stays good while the child list grows, since the list holds owning pointers and
    // the nodes themselves do not move.
    return createIndex(row, 0, above->children[static_cast<std::size_t>(row)].get());
}

QModelIndex CDirTreeModel::parent(const QModelIndex& index) const
{
    const CDirTreeNode* node = Node(index);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int CDirTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const CDirTreeNode* node = parent.isValid() ? Node(parent) : &m_root;
    return static_cast<int>(node->children.size());
}

int CDirTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// May say yes while rowCount says 0: that is an unread node. Once read and found empty, it says no
// and the button goes.
bool CDirTreeModel::hasChildren(const QModelIndex& parent) const
{
    const CDirTreeNode* node = parent.isValid() ? Node(parent) : &m_root;
    // Not loaded: yes, without asking the database. Loaded: the count says.
    return !node->loaded || node->childCount != 0;
}

QVariant CDirTreeModel::data(const QModelIndex& index, int role) const
{
    const CDirTreeNode* node = Node(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(node->label);
    case Qt::DecorationRole: return Image(node->expanded ? ExpandedImage(node->kind) : CollapsedImage(node->kind));
    case Qt::FontRole: return node->kind == NodeKind::Domain ? QVariant(m_domainFont) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags CDirTreeModel::flags(const QModelIndex& index) const
{
    const CDirTreeNode* node = Node(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->kind == NodeKind::User || node->kind == NodeKind::Directory)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

CDirTreeNode* CDirTreeModel::NodeByHandle(std::uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    const std::vector<CDirTreeNode*> found =
        Find(m_root, [handle](const CDirTreeNode& n) { return n.handle == handle; });
    return found.empty() ? nullptr : found.front();
}

const QIcon& CDirTreeModel::Image(int index) const
{
    // A number outside the strip throws std::out_of_range; a negative one becomes huge in the cast
    // and throws as well.
    return m_images.at(static_cast<std::size_t>(index));
}

void CDirTreeModel::Load(CDirTreeNode& node)
{
    if (node.loaded)
        return;
    // Read first, so that a failed read inserts nothing.
    Append(node, ReadChildNodes(node.kind, node.id));
    node.loaded = true;
}

CDirTreeNode* CDirTreeModel::Append(CDirTreeNode& parent, std::vector<NodeRow> rows)
{
    if (rows.empty())
        return nullptr;
    const int first = static_cast<int>(parent.children.size());
    beginInsertRows(IndexOf(&parent), first, first + static_cast<int>(rows.size()) - 1);
    parent.children.reserve(parent.children.size() + rows.size());
    for (NodeRow& r : rows) {
        auto node = std::make_unique<CDirTreeNode>();
        node->kind = r.kind;
        node->id = r.id;
        node->label = std::move(r.label);
        node->handle = m_nextHandle++;
        if (m_nextHandle == 0)
            m_nextHandle = 1;
        node->parent = &parent;
        node->row = static_cast<int>(parent.children.size());
        parent.children.push_back(std::move(node));
        ++parent.childCount;
    }
    endInsertRows();
    return parent.children[static_cast<std::size_t>(first)].get();
}

CDirTreeNode* CDirTreeModel::Append(CDirTreeNode& parent, NodeKind kind, std::int32_t id, const std::string& label)
{
    return Append(parent, std::vector<NodeRow>{{kind, id, label}});
}

void CDirTreeModel::Remove(CDirTreeNode* node)
{
    // The root has no parent and cannot be removed.
    if (!node || !node->parent)
        return;
    CDirTreeNode& parent = *node->parent;
    const int row = node->row;
    beginRemoveRows(IndexOf(&parent), row, row);
    // Destroys the node with its whole subtree; `node` and any pointer to something below it
    // dangle from here on.
    parent.children.erase(parent.children.begin() + row);
    // Later siblings move up: with row 1 of four gone, the old rows 2 and 3 become 1 and 2.
    for (std::size_t i = static_cast<std::size_t>(row); i < parent.children.size(); ++i)
        parent.children[i]->row = static_cast<int>(i);
    --parent.childCount;
    endRemoveRows();
}

void CDirTreeModel::Discard(CDirTreeNode& node)
{
    // With no children the range would be 0 to -1, which Qt does not accept.
    if (!node.children.empty()) {
        beginRemoveRows(IndexOf(&node), 0, static_cast<int>(node.children.size()) - 1);
        node.children.clear();
        endRemoveRows();
    }
    node.childCount = 0;
    node.loaded = false;
    node.expanded = false;
    const QModelIndex at = IndexOf(&node);
    emit dataChanged(at, at, {Qt::DecorationRole});
}

void CDirTreeModel::SetLabel(CDirTreeNode& node, const std::string& label)
{
    node.label = label;
    const QModelIndex at = IndexOf(&node);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void CDirTreeModel::SetExpanded(CDirTreeNode& node, bool expanded)
{
    // Skips a needless repaint when the state is unchanged.
    if (node.expanded == expanded)
        return;
    node.expanded = expanded;
    const QModelIndex at = IndexOf(&node);
    emit dataChanged(at, at, {Qt::DecorationRole});
}

// Visits only nodes already in memory and reads nothing. A match comes before matches below it, so
// removing the first frees the later ones and leaves their pointers in the result dangling.
std::vector<CDirTreeNode*> CDirTreeModel::Find(CDirTreeNode& from,
                                               const std::function<bool(const CDirTreeNode&)>& match)
{
    std::vector<CDirTreeNode*> found;
    std::vector<CDirTreeNode*> stack;
    // Pushed in reverse so the first child is popped first: for A (with child A1) and B the order
    // is A, A1, B.
    for (auto it = from.children.rbegin(); it != from.children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        CDirTreeNode* node = stack.back();
        stack.pop_back();
        if (match(*node))
            found.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return found;
}
