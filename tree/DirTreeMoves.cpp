// The directory tree's adding, moving and linking: Add Directory, Add Shared Directory, Cut,
// Copy and Paste, nodes dragged inside the tree and folders dropped from the desktop. The
// entries are changed by CEntryAdding and CEntryMoving; this file keeps the nodes in step.
#include "tree/DirTree.h"

#include "db/DbError.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tree/EntryAdding.h"
#include "tree/EntryMoving.h"
#include "tree/PathCreation.h"
#include "tree/TreeTransferRecords.h"

#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QUrl>

#include <utility>

namespace {

// Callers keep their database work in try blocks and end here, so an error becomes a notice to the
// operator and does not escape into Qt's event handling.
void Failed(IOperator& op, const CDBException& e)
{
    op.Tell(e.Message(), OperatorIcon::Error);
}

// Null is allowed, so a selection or a looked-up node can be passed unchecked. Links are refused
// along with domains and groups; TargetDirectory has no directory for those kinds either.
bool TakesEntries(const CDirTreeNode* node)
{
    return node && (node->kind == NodeKind::User || node->kind == NodeKind::Directory);
}

// The local folders of a URI list, as paths.
std::vector<std::string> DroppedPaths(const QMimeData& data)
{
    // URLs with other schemes, such as http, are dropped. A mixed drop keeps its local entries,
    // and web links alone give an empty list, which DropTarget refuses.
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

}  // namespace

// Gives the ID of the directory that an entry put on this node goes into: the node's own ID for a
// directory, the root directory's for a user. 0 means there is nowhere to put it, and callers must
// stop on it.
std::int32_t CDirTree::TargetDirectory(const CDirTreeNode& node) const
{
    switch (node.kind) {
    case NodeKind::Directory: return node.id;
    case NodeKind::User: return UserRootDirectory(node.id);
    default: return 0;
    }
}

// An entry goes either into a directory (parentId set, sharedGroup 0) or to a group as a shared
// directory (parentId 0, sharedGroup set). A nonzero linkTarget makes the new node a Link. The row
// is created first and the node added afterwards, so a cancelled sheet leaves the tree alone.
void CDirTree::AddEntryBelow(CDirTreeNode* node, std::int32_t parentId, const std::string& name,
                             const std::string& path, std::int32_t linkTarget, std::int32_t sharedGroup)
{
    // The sheet is modal: the node is looked up again afterwards.
    const QPersistentModelIndex at = m_model->IndexOf(node);
    const std::int32_t added =
        CEntryAdding(m_seams.op, *m_seams.sheets).AddEntry(parentId, name, path, linkTarget, sharedGroup);
    if (added == 0 || !at.isValid())
        return;
    // From here on only below may be used: node was taken before the sheet ran and may point to a
    // deleted node by now.
    CDirTreeNode* below = m_model->Node(at);
    if (!below->loaded)
        return;  // the entry shows when the node is first expanded
    try {
        // The label is read back from the stored row, because name is just the text handed to the
        // sheet, such as "New".
        CDBPathFind row;
        if (!row.OpenById(added))
            return;
        m_model->Append(*below, linkTarget != 0 ? NodeKind::Link : NodeKind::Directory, added, row.m_Name.Value());
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

void CDirTree::AddDirectory()
{
    CDirTreeNode* node = SelectedNode();
    if (!TakesEntries(node)) {
        m_seams.op.Tell("Select a directory or user to attach to.", OperatorIcon::Information);
        return;
    }
    try {
        const std::int32_t parent = TargetDirectory(*node);
        if (parent != 0)
            AddEntryBelow(node, parent, "New", "", 0, 0);
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
    }
}

void CDirTree::AddSharedDirectory()
{
    CDirTreeNode* node = SelectedNode();
    if (!node || node->kind != NodeKind::Group) {
        m_seams.op.Tell("Select a group to attach the shared directory to.", OperatorIcon::Information);
        return;
    }
    // Parent 0 with the group's ID marks the entry as shared, which is how ReadChildNodes later
    // finds it below the group and not below a directory.
    AddEntryBelow(node, 0, "New", "", 0, node->id);
}

// Changes neither the tree nor the database: it only leaves a record, and the move happens in
// Paste. Any kind of node can be recorded here; Paste sorts out the kinds it can use.
void CDirTree::Cut()
{
    const CDirTreeNode* node = SelectedNode();
    if (!node)
        return;
    auto* data = new QMimeData;
    // The record carries the handle, not a pointer or a database ID, so a node deleted in the
    // meantime is simply not found. The first field tells a cut (true) from a copy (false).
    data->setData(kTreeClipFormat, EncodeClipRecord({true, node->handle}));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void CDirTree::Copy()
{
    const CDirTreeNode* node = SelectedNode();
    if (!node)
        return;
    auto* data = new QMimeData;
    data->setData(kTreeClipFormat, EncodeClipRecord({false, node->handle}));
    QGuiApplication::clipboard()->setMimeData(data);
}

// Looks at the format alone. The bytes may still fail to decode, so callers test the decoded
// record as well.
bool CDirTree::HoldsClipRecord() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(kTreeClipFormat);
}

// Clears the clipboard when its record names a node of this tree. A record whose handle finds
// nothing here is left alone, since it may be another window's.
void CDirTree::ForgetOwnClipRecord()
{
    if (!HoldsClipRecord())
        return;
    const std::optional<TreeClipRecord> record =
        DecodeClipRecord(QGuiApplication::clipboard()->mimeData()->data(kTreeClipFormat));
    if (record && m_model->NodeByHandle(record->handle))
        QGuiApplication::clipboard()->clear();
}

void CDirTree::Paste()
{
    CDirTreeNode* target = SelectedNode();
    if (!TakesEntries(target) || !HoldsClipRecord())
        return;
    // A record is pasted once.
    const std::optional<TreeClipRecord> record =
        DecodeClipRecord(QGuiApplication::clipboard()->mimeData()->data(kTreeClipFormat));
    // Clearing destroys the clipboard's mime data, so the record has been decoded into its own
    // value first. This applies to copies too: a second Paste finds no record and does nothing.
    QGuiApplication::clipboard()->clear();
    if (!record)
        return;
    // The node may be gone (deleted, moved, or another window's); a cut user is moved by
    // dragging it onto a group, not by pasting.
    CDirTreeNode* source = m_model->NodeByHandle(record->handle);
    if (!source || source->kind != NodeKind::Directory)
        return;
    // With ask false the record decides: a cut directory is moved, a copied one is linked to.
    // Pasting a copy therefore does not duplicate the directory's contents.
    MoveOrLinkEntry(target, source, false, record->cut);
}

// Shared by Paste and by drops inside the tree. When ask is true the operator chooses and cut is
// ignored; otherwise cut picks Move and its absence Link. The database is changed first, and the
// nodes follow only according to the outcome it reports.
void CDirTree::MoveOrLinkEntry(CDirTreeNode* target, CDirTreeNode* source, bool ask, bool cut)
{
    if (!TakesEntries(target) || !source || source->kind != NodeKind::Directory)
        return;
    Select(target);
    // The index and the ID are taken before the move, which may show a dialog. Afterwards neither
    // target nor source is used again, as both pointers may be stale.
    const QPersistentModelIndex targetAt = m_model->IndexOf(target);
    const std::int32_t sourceId = source->id;
    MoveOrLinkOutcome outcome;
    try {
        const std::int32_t directory = TargetDirectory(*target);
        // Refuses a directory as its own parent: dropping directory 12 on its own node gives
        // directory 12 and sourceId 12. The 0 case is a user without a root directory.
        if (directory == 0 || directory == sourceId)
            return;
        const MoveOrLink how = ask ? MoveOrLink::Ask : cut ? MoveOrLink::Move : MoveOrLink::Link;
        outcome = CEntryMoving(m_seams.op, *m_seams.sheets).MoveOrLinkEntry(directory, sourceId, how);
    } catch (const CDBException& e) {
        Failed(m_seams.op, e);
        return;
    }
    if (outcome.done == MoveOrLinkOutcome::Done::Nothing)
        return;
    // A moved directory leaves every place it was shown, those below links included.
    if (outcome.done == MoveOrLinkOutcome::Done::Moved)
        RemoveDirectoryNodes(sourceId);
    // The target may have been shown inside what moved.
    if (!targetAt.isValid())
        return;
    // The append comes after the removal, so that clearing away the nodes of sourceId cannot take
    // the new node with them. A target whose children have not been read gets no node now.
    CDirTreeNode* below = m_model->Node(targetAt);
    if (below->loaded)
        m_model->Append(*below, outcome.isLink ? NodeKind::Link : NodeKind::Directory, outcome.entryId, outcome.name);
    // The target was selected before the change, so its selection does not change again here; the
    // handler is called by hand to catch up with the new state.
    OnSelectionChanged();
}

void CDirTree::MoveUserNode(CDirTreeNode* group, CDirTreeNode* user)
{
    if (!group || group->kind != NodeKind::Group || !user || user->kind != NodeKind::User)
        return;
    // Both are saved before the move runs, since user may no longer be valid when it returns.
    const std::int32_t userId = user->id;
    const QPersistentModelIndex userAt = m_model->IndexOf(user);
    if (!CEntryMoving(m_seams.op, *m_seams.sheets).MoveUserToGroup(userId, group->id))
        return;
    if (userAt.isValid())
        m_model->Remove(m_model->Node(userAt));
    // Only the ID is passed on: the old node is gone, and the group pointer is not relied on after
    // the move.
    InsertUserNode(userId);
}

void CDirTree::startDrag(Qt::DropActions)
{
    const CDirTreeNode* node = m_model->Node(currentIndex());
    if (!TakesEntries(node))
        return;
    auto* data = new QMimeData;
    // The kind travels in the record so that DropTarget can judge a node under the pointer without
    // looking up the source.
    data->setData(kTreeDragFormat, EncodeDragRecord({node->kind, node->id, node->handle}));
    QDrag drag(this);
    drag.setMimeData(data);
    drag.setPixmap(m_model->Image(CollapsedImage(node->kind)).pixmap(16, 16));
    // exec runs an event loop of its own, in which queued calls are delivered. The flag tells
    // RunAfterDrag that it is still inside that loop.
    m_inDrag = true;
    // The resulting action is not used: dropEvent arranges the change itself, so nothing is
    // removed here after a move.
    drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    // The flag falls before the parked work runs, and the work is taken out of m_afterDrag first,
    // so it runs once even if it leads to another drag.
    m_inDrag = false;
    // A drop handled while the loop was ending waited for this.
    if (std::function<void()> work = std::exchange(m_afterDrag, {}))
        work();
}

// The queued call lets the drop handler return first. If it arrives while startDrag is still in
// exec, the work is parked in m_afterDrag for startDrag to run; for a drag from the desktop
// m_inDrag is false and it runs directly. There is one slot, so later work would replace parked
// work.
void CDirTree::RunAfterDrag(std::function<void()> work)
{
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            if (m_inDrag)
                m_afterDrag = work;
            else
                work();
        },
        Qt::QueuedConnection);
}

// Used for both hovering and dropping, so a node that shows as a target also takes the drop. Null
// means refused, be it for empty space, an unreadable record or an unsuitable node.
CDirTreeNode* CDirTree::DropTarget(const QMimeData* data, const QPoint& pos) const
{
    CDirTreeNode* node = m_model->Node(indexAt(pos));
    if (!data || !node)
        return nullptr;
    // The tree's own format is tested first and settles the matter: its data is never tried as
    // URLs. Users go onto groups, directories onto users or directories.
    if (data->hasFormat(kTreeDragFormat)) {
        const std::optional<TreeDragRecord> record = DecodeDragRecord(data->data(kTreeDragFormat));
        if (!record)
            return nullptr;
        if (record->kind == NodeKind::User)
            return node->kind == NodeKind::Group ? node : nullptr;
        if (record->kind == NodeKind::Directory)
            return TakesEntries(node) ? node : nullptr;
        return nullptr;
    }
    if (data->hasUrls() && !DroppedPaths(*data).empty())
        return TakesEntries(node) ? node : nullptr;
    return nullptr;
}

// Checks formats alone, because the pointer has not settled on a node yet; dragMoveEvent then
// accepts or refuses node by node.
void CDirTree::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && (data->hasFormat(kTreeDragFormat) || data->hasUrls()))
        event->accept();
    else
        event->ignore();
}

void CDirTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DropTarget(event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    // A file manager told "move" would take its folders away: a dropped folder is linked to.
    if (event->mimeData()->hasFormat(kTreeDragFormat))
        event->setDropAction(Qt::MoveAction);
    else
        event->setDropAction(event->possibleActions() & Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
    // Plain accept keeps the action set above, whereas acceptProposedAction would put the proposed
    // one back.
    event->accept();
}

void CDirTree::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    CDirTreeNode* target = DropTarget(data, event->position().toPoint());
    if (!target) {
        event->ignore();
        return;
    }
    // The work runs after this handler has returned, so it captures handles and looks the nodes up
    // again; a node deleted meanwhile gives null.
    const std::uint32_t targetHandle = target->handle;
    // Everything that may show a dialog waits until the drag loop has returned.
    if (data->hasFormat(kTreeDragFormat)) {
        const std::optional<TreeDragRecord> record = DecodeDragRecord(data->data(kTreeDragFormat));
        // Handles are never 0, so an unreadable record finds no source node and the queued work
        // ends without a change.
        const std::uint32_t sourceHandle = record ? record->handle : 0;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        RunAfterDrag([this, targetHandle, sourceHandle] {
            CDirTreeNode* to = m_model->NodeByHandle(targetHandle);
            CDirTreeNode* from = m_model->NodeByHandle(sourceHandle);
            if (!to || !from)
                return;
            if (from->kind == NodeKind::User)
                MoveUserNode(to, from);
            else
                MoveOrLinkEntry(to, from, true, false);
        });
        return;
    }
    Select(target);
    // Copied out now, because the event's mime data need not outlive the handler.
    const std::vector<std::string> paths = DroppedPaths(*data);
    event->setDropAction(event->possibleActions() & Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
    event->accept();
    RunAfterDrag([this, targetHandle, paths] {
        for (const std::string& path : paths) {
            // Each folder has its own sheet: the node is looked up again for every one.
            CDirTreeNode* to = m_model->NodeByHandle(targetHandle);
            if (!to)
                return;
            // A cancelled sheet only skips its own folder: with three folders and the second
            // cancelled, the third still gets its sheet. A missing target or a database error
            // caught here ends the whole run.
            try {
                const std::int32_t directory = TargetDirectory(*to);
                if (directory == 0)
                    return;
                AddEntryBelow(to, directory, DroppedFolderName(path), path, 0, 0);
            } catch (const CDBException& e) {
                Failed(m_seams.op, e);
                return;
            }
        }
    });
}
