/*
 * Shows domains, groups, users, directories and links as a tree and carries out the commands on
 * the selected node. Helpers ask the operator and change the database first; the model's nodes
 * follow only when that succeeded. Children are read when a node is first expanded, and a
 * selection change passes a directory id, or 0, to the callback that fills the file list. Sheets
 * and questions can outlast a node, so methods keep its id and a persistent index across them
 * instead of its pointer.
 */
#include "tree/DirTree.h"

#include "accounts/GroupAdmin.h"
#include "accounts/UserAdmin.h"
#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tree/AddDomain.h"
#include "tree/DeletionCascades.h"
#include "tree/DirTreeCommandIds.h"
#include "tree/DomainProperties.h"
#include "tree/EntryProperties.h"
#include "tree/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>

#include <set>

namespace {

namespace C = DirTreeCommand;

struct MenuItem {
    const char* text;
    int id;
};

// The context menus by the selected node's kind.
constexpr MenuItem kDomainItems[] = {
    {"Domain &Properties...", C::Properties},
    {"&Delete", C::Delete},
    {"&Add Group...", C::AddGroup},
    {"Add D&omain...", C::AddDomain},
};
constexpr MenuItem kGroupItems[] = {
    {"Group &Properties...", C::Properties},
    {"&Delete", C::Delete},
    {"&Add User...", C::AddUser},
    {"Add D&omain...", C::AddDomain},
    {"Add &Shared Directory...", C::AddSharedDirectory},
};
constexpr MenuItem kUserItems[] = {
    {"&User Properties...", C::Properties}, {"&Root Properties...", C::RootProperties}, {"&Delete", C::Delete},
    {"&Add Directory...", C::AddDirectory}, {"Add D&omain...", C::AddDomain},           {"&Paste", C::Paste},
};
constexpr MenuItem kDirectoryItems[] = {
    {"Directory &Properties...", C::Properties},
    {"&Refresh...", C::Refresh},
    {"Build &Indexes", C::BuildIndexes},
    {"&Add Directory", C::AddDirectory},
    {"Add D&omain...", C::AddDomain},
    {"&Delete", C::Delete},
    {"Cu&t", C::Cut},
    {"&Copy", C::Copy},
    {"&Paste", C::Paste},
};
constexpr MenuItem kLinkItems[] = {
    {"Link &Properties...", C::Properties},
    {"&Delete", C::Delete},
    {"Add D&omain...", C::AddDomain},
};
constexpr MenuItem kNoNodeItems[] = {
    {"Add D&omain...", C::AddDomain},
};

// N is deduced from the table, so entries can be added to a menu without keeping a count anywhere.
template <std::size_t N>
std::vector<MenuItem> Items(const MenuItem (&items)[N])
{
    return std::vector<MenuItem>(items, items + N);
}

// No selected node still gives a menu, with Add Domain as its one entry.
std::vector<MenuItem> MenuOf(const CDirTreeNode* node)
{
    if (!node)
        return Items(kNoNodeItems);
    switch (node->kind) {
    case NodeKind::Domain: return Items(kDomainItems);
    case NodeKind::Group: return Items(kGroupItems);
    case NodeKind::User: return Items(kUserItems);
    case NodeKind::Directory: return Items(kDirectoryItems);
    case NodeKind::Link: return Items(kLinkItems);
    }
    return Items(kNoNodeItems);
}

void Failed(IOperator& op, const CDBException& e)
{
    op.Tell(e.Message(), OperatorIcon::Error);
}

}  // namespace

CDirTree::CDirTree(const DirWindowSeams& seams, QWidget* parent)
    : QTreeView(parent), m_seams(seams), m_model(new CDirTreeModel(this)), m_menu(new QMenu(this))
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // This must come before the connections below: setModel() gives the view a new selection
    // model, and selectionModel() has to return that one.
    setModel(m_model);
    setDragEnabled(true);
    // A refusal costs the tree its drops only; the operator is warned and construction goes on.
    if (!RegisterDropTarget())
        m_seams.op.Tell("Unable to register drop target.", OperatorIcon::Warning);
    connect(this, &QTreeView::expanded, this, &CDirTree::OnExpanded);
    connect(this, &QTreeView::collapsed, this, &CDirTree::OnCollapsed);
    // The file list follows the selection, and so do Cut and Copy, whose state depends on the
    // selected node's kind; the signal tells listeners to ask IsEnabled() again.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        OnSelectionChanged();
        emit CommandsChanged();
    });
    // Paste depends on what the clipboard holds, so a change there also calls for a new look at
    // the commands.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CDirTree::CommandsChanged);
}

CDirTree::~CDirTree()
{
    // The record names a node of this tree, which is going.
    ForgetOwnClipRecord();
}

bool CDirTree::RegisterDropTarget()
{
    // Where a platform can refuse, this is where the tree learns that it gets no drops.
    setAcceptDrops(true);
    return acceptDrops();
}

// Null when nothing is selected. Single selection mode makes the first index the only one. The
// pointer is good only as long as the node stays in the model.
CDirTreeNode* CDirTree::SelectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : m_model->Node(selected.front());
}

void CDirTree::Select(CDirTreeNode* node)
{
    const QModelIndex at = m_model->IndexOf(node);
    // A node without a place in the model clears the selection instead of leaving the old one
    // standing.
    if (!at.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    // scrollTo() also opens closed parents of the node, which runs OnExpanded() for them.
    scrollTo(at);
}

// Gives 0 both when nothing is selected and when the selected node is of another kind, so callers
// test for 0 alone. With directory 7 selected, asking for a user gives 0.
std::int32_t CDirTree::SelectedOfKind(NodeKind kind) const
{
    const CDirTreeNode* node = SelectedNode();
    return node && node->kind == kind ? node->id : 0;
}

std::int32_t CDirTree::GetSelectedDomain() const
{
    return SelectedOfKind(NodeKind::Domain);
}

std::int32_t CDirTree::GetSelectedGroup() const
{
    return SelectedOfKind(NodeKind::Group);
}

std::int32_t CDirTree::GetSelectedUser() const
{
    return SelectedOfKind(NodeKind::User);
}

std::int32_t CDirTree::GetSelectedDirectory() const
{
    return SelectedOfKind(NodeKind::Directory);
}

std::int32_t CDirTree::DomainAbove(const CDirTreeNode& node) const
{
    const CDirTreeNode* domain = node.DomainNode();
    return domain ? domain->id : 0;
}

// Only the three clipboard commands are ever disabled. Paste looks at the clipboard and not at the
// node, and any other id gives true, so the remaining commands check the selection themselves.
bool CDirTree::IsEnabled(int id) const
{
    const CDirTreeNode* node = SelectedNode();
    switch (id) {
    case C::Cut: return node && (node->kind == NodeKind::Directory || node->kind == NodeKind::User);
    case C::Copy: return node && node->kind == NodeKind::Directory;
    case C::Paste: return HoldsClipRecord();
    default: return true;
    }
}

// True means that the id belongs to the tree, not that anything was done: a disabled Cut returns
// true as well.
bool CDirTree::OnCommand(int id)
{
    switch (id) {
    case C::Properties: Properties(); break;
    case C::RootProperties: RootProperties(); break;
    case C::Delete: Delete(); break;
    case C::AddGroup: AddGroup(); break;
    case C::AddUser: AddUser(); break;
    case C::AddDomain: AddDomain(); break;
    case C::Refresh: Refresh(); break;
    case C::BuildIndexes: BuildIndexes(); break;
    case C::AddDescriptions: AddDescriptions(); break;
    case C::AddDirectory: AddDirectory(); break;
    case C::AddSharedDirectory: AddSharedDirectory(); break;
    case C::Cut:
    case C::Copy:
    case C::Paste:
        // Shortcut keys get here without asking IsEnabled(), so it is asked again before acting.
        if (!IsEnabled(id))
            break;
        if (id == C::Cut)
            Cut();
        else if (id == C::Copy)
            Copy();
        else
            Paste();
        break;
    default: return false;
    }
    return true;
}

void CDirTree::ShowDirectory(std::int32_t directoryId)
{
    if (m_showDirectory)
        m_showDirectory(directoryId);
}

// A directory shows its own files and a link those of its target: a link with id 12 that points to
// directory 40 passes 40. Any other node, no node or a failed lookup passes 0. Delete() calls this
// directly too.
void CDirTree::OnSelectionChanged()
{
    CWaitCursor wait;
    const CDirTreeNode* node = SelectedNode();
    std::int32_t shown = 0;
    if (node && node->kind == NodeKind::Directory) {
        shown = node->id;
    } else if (node && node->kind == NodeKind::Link) {
        try {
            shown = LinkTarget(node->id);
        } catch (const CDBException& e) {
            Failed(m_seams.op, e);
        }
    }
    ShowDirectory(shown);
}

// Reads the children on the first expansion only; later ones find the node loaded and just record
// that it is open.
void CDirTree::OnExpanded(const QModelIndex& index)
{
    CDirTreeNode* node = m_model->Node(index);
    if (!node)
        return;
    if (!node->loaded) {
        CWaitCursor wait;
        try {
            m_model->Load(*node);
        } catch (const CDBException& e) {
            // There is nothing to show below it, so the node is closed again; collapse() runs
            // OnCollapsed(), which records that in the model.
            collapse(index);
            Failed(m_seams.op, e);
            return;
        }
        // Nothing below it: it loses its button and stays as it was drawn.
        if (node->childCount == 0) {
            collapse(index);
            // The view drew the button from the unloaded answer; have it ask again.
            scheduleDelayedItemsLayout();
            return;
        }
    }
    m_model->SetExpanded(*node, true);
}

void CDirTree::OnCollapsed(const QModelIndex& index)
{
    if (CDirTreeNode* node = m_model->Node(index))
        m_model->SetExpanded(*node, false);
}

// Each kind opens its own sheet, and a name that comes back becomes the node's text at the end. A
// database error leaves the text as it was.
void CDirTree::Properties()
{
    CDirTreeNode* node = SelectedNode();
    if (!node)
        return;
    // The sheets are modal: look the node up again afterwards rather than trust the pointer.
    const QPersistentModelIndex at = m_model->IndexOf(node);
    const NodeKind kind = node->kind;
    const std::int32_t id = node->id;
    // Stays unset when no name comes back, and then the node is not touched.
    std::optional<std::string> label;
    try {
        switch (kind) {
        case NodeKind::Domain: {
            const std::string name = CDomainProperties(m_seams.op, *m_seams.sheets).EditDomain(id);
            if (!name.empty())
                label = name;
            break;
        }
        case NodeKind::Group:
            if (const std::optional<GroupSheetValues> stored = EditGroup(id, m_seams.groups))
                label = stored->name;
            break;
        case NodeKind::User: {
            if (!m_seams.users.sheet)
                return;
            CDBUser user;
            if (!user.OpenById(id))
                return;
            // Kept so that an unchanged login is not looked up, since the user's own row would
            // count as a match. Changing "guest" to "sales" does look up "sales" in the user's
            // domain.
            const std::string former = user.m_Login.Value();
            // Begins a change of the record; the returns below end it with CancelUpdate(), the
            // normal way out with Update().
            user.Edit();
            if (!EditUserRecord(m_seams.op, user, *m_seams.users.sheet)) {
                user.CancelUpdate();
                return;
            }
            // Unlike the Users window, the tree lets "anonymous" and "system" be renamed.
            if (user.m_Login.Value() != former && LoginExists(user.m_Login.Value(), user.m_Domain.Value())) {
                m_seams.op.Tell("A user by this name already exists.", OperatorIcon::Warning);
                user.CancelUpdate();
                return;
            }
            user.Update();
            label = user.m_Login.Value();
            break;
        }
        case NodeKind::Directory:
        case NodeKind::Link: {
            std::string name;
            if (CEntryProperties(m_seams.op, *m_seams.sheets).EditEntryProperties(id, &name) && !name.empty())
                label = name;
            break;
        }
        }
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
        return;
    }
    // The node may have gone while the sheet was open, in which case the index is no longer valid.
    if (label && at.isValid())
        m_model->SetLabel(*m_model->Node(at), *label);
}

void CDirTree::RootProperties()
{
    const std::int32_t userId = GetSelectedUser();
    if (userId == 0)
        return;
    try {
        CDBUser user;
        if (!user.OpenById(userId))
            return;
        // No name is asked back here, so no node gets a new text.
        CEntryProperties(m_seams.op, *m_seams.sheets).EditEntryProperties(user.m_RootDirectory.Value());
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

// Finds the nodes of the directory, keeps those not below another found one, removes them, then
// closes parents that have become empty.
void CDirTree::RemoveDirectoryNodes(std::int32_t directoryId)
{
    // A directory reached through a link shows up more than once. Every domain is searched,
    // so that no node of the deleted directory stays anywhere.
    const std::vector<CDirTreeNode*> found = m_model->Find(m_model->Root(), [directoryId](const CDirTreeNode& n) {
        return n.kind == NodeKind::Directory && n.id == directoryId;
    });
    const std::set<const CDirTreeNode*> all(found.begin(), found.end());
    // Removing a node takes its subtree along, so a found node inside it would leave a dangling
    // pointer in the list. If B lies below A and both match, only A is kept.
    std::vector<CDirTreeNode*> outermost;
    for (CDirTreeNode* node : found) {
        // One found below another goes with it (a link inside the directory can show it again).
        bool below = false;
        // Climbs until a found node turns up or the root has been passed.
        for (const CDirTreeNode* up = node->parent; up && !below; up = up->parent)
            below = all.count(up) != 0;
        if (!below)
            outermost.push_back(node);
    }
    // Persistent indexes follow the row shifts that later removals cause. Two removed nodes with
    // the same parent list it twice, and the second collapse() does nothing.
    std::vector<QPersistentModelIndex> parents;
    for (CDirTreeNode* node : outermost) {
        parents.emplace_back(m_model->IndexOf(node->parent));
        m_model->Remove(node);
    }
    // A node left without children shows as closed, without a button.
    for (const QPersistentModelIndex& at : parents)
        if (at.isValid() && m_model->Node(at)->childCount == 0)
            collapse(at);
}

// The cascade asks, checks and deletes the rows; the nodes go only after it returns true, so a
// refusal or a Cancel leaves the tree unchanged.
void CDirTree::Delete()
{
    CDirTreeNode* node = SelectedNode();
    if (!node)
        return;
    const QPersistentModelIndex at = m_model->IndexOf(node);
    const NodeKind kind = node->kind;
    const std::int32_t id = node->id;
    CDeletionCascades cascades(m_seams.op, *m_seams.prompts);
    bool deleted = false;
    switch (kind) {
    case NodeKind::Domain: deleted = cascades.DeleteDomain(id); break;
    case NodeKind::Group: deleted = cascades.DeleteGroup(id); break;
    case NodeKind::User: deleted = cascades.DeleteUser(id); break;
    case NodeKind::Directory: deleted = cascades.DeleteDirectoryTree(id); break;
    case NodeKind::Link: deleted = cascades.DeleteLink(id); break;
    }
    if (!deleted || !at.isValid())
        return;
    // A directory can stand in several places, so it is removed by id everywhere; the other kinds
    // lose just the selected node.
    if (kind == NodeKind::Directory)
        RemoveDirectoryNodes(id);
    else
        m_model->Remove(m_model->Node(at));
    // Has the file list show what is selected now, or empties it with 0.
    OnSelectionChanged();
}

void CDirTree::AddGroup()
{
    // This is 0 unless a domain is selected, and it is passed on as it is. The new group's node is
    // not added here but by InsertGroupNode().
    const std::int32_t domainId = GetSelectedDomain();
    try {
        ::AddGroup(domainId, m_seams.groups);
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

void CDirTree::AddUser()
{
    const CDirTreeNode* node = SelectedNode();
    std::int32_t domainId = 0, groupId = 0;
    if (node && node->kind == NodeKind::Group) {
        groupId = node->id;
        // A group's parent node is its domain. Unless a group is selected, both ids stay 0.
        domainId = node->parent ? node->parent->id : 0;
    }
    try {
        ::AddUser(domainId, groupId, m_seams.users);
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

void CDirTree::AddDomain()
{
    if (const std::optional<NewDomain> added = ::AddDomain(m_seams.op, *m_seams.sheets))
        AppendDomainNode(added->id, added->name);
}

void CDirTree::AppendDomainNode(std::int32_t domainId, const std::string& name)
{
    m_model->Append(m_model->Root(), NodeKind::Domain, domainId, name);
}

void CDirTree::Refresh()
{
    CDirTreeNode* node = SelectedNode();
    if (!node) {
        QApplication::beep();
        return;
    }
    // A link does not count as its target here: only a directory node is refreshed.
    if (node->kind != NodeKind::Directory || !m_seams.refresh)
        return;
    const QPersistentModelIndex at = m_model->IndexOf(node);
    const std::int32_t id = node->id;
    const std::optional<bool> added = m_seams.refresh(id);
    // The callback may have changed the tree, so the node is looked up again and can be null.
    CDirTreeNode* still = at.isValid() ? m_model->Node(at) : nullptr;
    // True from the callback means that directories were added. That matters only if the children
    // were already read; an unloaded node will read the new ones when it is first opened.
    if (added && *added && still && still->loaded) {
        m_seams.op.Tell("Tree structure changed.  Refreshing.", OperatorIcon::Information);
        // Closed before its children are discarded, so that the next expansion runs OnExpanded()
        // and reads them afresh.
        collapse(at);
        m_model->Discard(*still);
        return;
    }
    // Reached when there was no result, nothing was added, or the children were not loaded; the
    // file list alone is shown again.
    ShowDirectory(id);
}

void CDirTree::BuildIndexes()
{
    const std::int32_t directoryId = GetSelectedDirectory();
    if (directoryId == 0) {
        m_seams.op.Tell("Please select a directory.", OperatorIcon::Information);
        return;
    }
    if (m_seams.buildIndex)
        m_seams.buildIndex(directoryId);
}

void CDirTree::AddDescriptions()
{
    const std::int32_t directoryId = GetSelectedDirectory();
    if (directoryId == 0) {
        m_seams.op.Tell("Please select a directory.", OperatorIcon::Information);
        return;
    }
    // The list is read again only when the callback reports true.
    if (m_seams.addDescriptions && m_seams.addDescriptions(directoryId))
        ShowDirectory(directoryId);
}

// Reads the user's domain and group from the database, then looks for that group among the nodes.
// A missing row or a missing domain node ends it without a message.
void CDirTree::InsertUserNode(std::int32_t userId)
{
    try {
        CDBUserShort user;
        if (!user.OpenById(userId))
            return;
        const std::int32_t domainId = user.m_HomeID.Value();
        const std::int32_t groupId = user.m_Group.Value();
        CDirTreeNode* domain = nullptr;
        for (auto& n : m_model->Root().children)
            if (n->id == domainId) {
                domain = n.get();
                break;
            }
        if (!domain)
            return;
        // An unloaded group gets no node: the user is read with the others when the group is first
        // opened, and adding it now could show it twice.
        for (auto& g : domain->children)
            if (g->id == groupId && g->loaded) {
                m_model->Append(*g, NodeKind::User, userId, user.m_Login.Value());
                return;
            }
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

void CDirTree::InsertGroupNode(std::int32_t groupId)
{
    try {
        CDBGroupQuery group;
        if (!group.OpenById(groupId))
            return;
        const std::int32_t domainId = group.m_HomeID.Value();
        // The same rule as for users: an unloaded domain reads its new group when it is opened.
        for (auto& d : m_model->Root().children)
            if (d->id == domainId && d->loaded) {
                m_model->Append(*d, NodeKind::Group, groupId, group.m_GroupsName.Value());
                return;
            }
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

void CDirTree::PopUpContextMenu(const QPoint& global)
{
    // popup() returns at once, unlike exec(), so the menu has to be a member; the entries of its
    // last showing are dropped here.
    m_menu->clear();
    for (const MenuItem& item : MenuOf(SelectedNode())) {
        // The id is copied into the lambda because the item belongs to a temporary vector that is
        // gone when the loop ends.
        QAction* action = m_menu->addAction(item.text, this, [this, id = item.id] { OnCommand(id); });
        action->setEnabled(IsEnabled(item.id));
    }
    m_menu->popup(global);
}

void CDirTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A click beside the nodes keeps the selection, and so shows its menu.
        const QModelIndex under = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        // The node under the mouse is selected first, because both the menu's contents and its
        // commands go by the selection.
        if (under.isValid())
            selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
        PopUpContextMenu(event->globalPos());
        return;
    }
    // Opened from the keyboard, the menu appears just under the selected node, 16 pixels in, or
    // near the corner when nothing is selected.
    const QModelIndex at = m_model->IndexOf(SelectedNode());
    const QRect rect = visualRect(at);
    PopUpContextMenu(viewport()->mapToGlobal(at.isValid() ? rect.bottomLeft() + QPoint(16, 0) : QPoint(5, 5)));
}

void CDirTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The Keyboard reason sends this through the branch that places the menu by the selection;
        // the two empty points are not used there.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        return;
    }
    // Delete must come without modifiers, since Shift+Delete is Cut in the table below.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Delete();
        return;
    }
    // The Edit menu's keys, for a tree that is not inside the main window.
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        int id;
    };
    static constexpr Key kEditKeys[] = {
        {Qt::Key_X, Qt::ControlModifier, C::Cut},   {Qt::Key_Delete, Qt::ShiftModifier, C::Cut},
        {Qt::Key_C, Qt::ControlModifier, C::Copy},  {Qt::Key_Insert, Qt::ControlModifier, C::Copy},
        {Qt::Key_V, Qt::ControlModifier, C::Paste}, {Qt::Key_Insert, Qt::ShiftModifier, C::Paste},
    };
    // Modifiers must match exactly, so Ctrl+Shift+C is not Copy. A matching key ends here even if
    // its command is disabled; the others go on to Qt for moving about the tree.
    for (const Key& k : kEditKeys)
        if (event->key() == k.key && event->modifiers() == k.modifiers) {
            OnCommand(k.id);
            return;
        }
    QTreeView::keyPressEvent(event);
}
