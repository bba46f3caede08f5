/*
 * Keeps the rows of one directory in memory and carries out the list's commands on the selected
 * ones. A selection arrives as row indexes, which hold only for the current order, so it is turned
 * into entry IDs before the list changes. Property edits and the Set commands reload the directory
 * afterwards, while deleting takes the rows out of memory directly. Sorting works on the loaded
 * rows alone, without the database.
 */
#include "tree/FileList.h"

#include "db/DbError.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "tree/DeletionCascades.h"
#include "tree/EntryProperties.h"
#include "tree/FileListCommandIds.h"
#include "tree/SelectedEntries.h"

#include <algorithm>

namespace {

// Valid indexes in list order, each once.
std::vector<int> InListOrder(std::vector<int> selected, std::size_t rowCount)
{
    // unique() drops only neighbouring duplicates, so the sort must come first. With 4 rows, {5,
    // 2, 2, -1} becomes {-1, 2, 5} and then {2}.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [rowCount](int i) { return i < 0 || static_cast<std::size_t>(i) >= rowCount; });
    return selected;
}

// An empty box leaves the bit as the entry has it, so one change can be applied to entries whose
// other bits differ.
void SetBit(DbBool& bit, const std::optional<bool>& box)
{
    if (box)
        bit = *box;
}

}  // namespace

void CFileList::Failed(const CDBException& e)
{
    m_op.Tell(e.Message(), OperatorIcon::Error);
}

void CFileList::ShowDirectory(std::int32_t directoryId)
{
    m_rows.clear();
    m_directoryId = directoryId;
    try {
        CDBCommentDir dir;
        dir.Open(PlainFilesIn(directoryId).SortedBy(Order::FilesName));
        for (; !dir.IsEOF(); dir.MoveNext()) {
            CDirListItem item;
            item.id = dir.m_ID;
            item.name = dir.m_FilesName;
            item.owner = dir.m_Login;
            item.comment = dir.m_Title;
            item.group = dir.m_GroupsName;
            item.size = dir.m_Size;
            item.modified = dir.m_Modified;
            item.permissions = RecordPermissions(dir);
            m_rows.push_back(std::move(item));
        }
    } catch (const CDBException& e) {
        // Rows read before the failure stay in the list and are sorted below like a full result.
        Failed(e);
    }
    // The order is not reset here, so the chosen sorting carries over from one directory to the
    // next.
    m_order.Sort(m_rows);
}

void CFileList::SortBy(int key)
{
    m_order.SetKey(key);
    m_order.Sort(m_rows);
}

void CFileList::ToggleReverse()
{
    m_order.ToggleReverse();
    m_order.Sort(m_rows);
}

void CFileList::HeadingClicked(int column)
{
    if (m_order.HeadingClicked(column))
        m_order.Sort(m_rows);
}

std::vector<std::int32_t> CFileList::SelectedIds(const std::vector<int>& selected) const
{
    std::vector<std::int32_t> ids;
    for (int i : InListOrder(selected, m_rows.size()))
        ids.push_back(m_rows[static_cast<std::size_t>(i)].id);
    return ids;
}

void CFileList::Properties(const std::vector<int>& selected)
{
    CEntryProperties properties(m_op, m_sheets);
    // The IDs are collected before the first sheet opens. The first entry that is not saved,
    // whether cancelled, refused or failed, ends the round for those after it; the reload below
    // still shows the ones already saved.
    for (std::int32_t id : SelectedIds(selected))
        if (!properties.EditEntryProperties(id))
            break;
    ShowDirectory(m_directoryId);
}

void CFileList::Delete(const std::vector<int>& selected)
{
    CDeletionCascades cascades(m_op, m_prompts);
    if (!cascades.DeleteFiles(m_directoryId, SelectedIds(selected)))
        return;
    // The IDs above came from the same InListOrder call on the same rows, so these indexes name
    // the entries just deleted. m_rows must not change in between.
    const std::vector<int> rows = InListOrder(selected, m_rows.size());
    // Erasing goes from the back because each erase shifts the rows behind it: for rows 1 and 3,
    // removing 1 first would leave index 3 pointing one row too far.
    for (auto i = rows.rbegin(); i != rows.rend(); ++i)
        m_rows.erase(m_rows.begin() + *i);
}

void CFileList::ApplyToSelected(const std::vector<int>& selected, const std::function<void(CDBFile&)>& change)
{
    try {
        CDBFile file;
        ForEachSelectedEntry(file, m_directoryId, SelectedIds(selected), [&](CDBFile& entry) {
            entry.Edit();
            change(entry);
            entry.Update();
        });
    } catch (const CDBException& e) {
        Failed(e);
    }
    // Reloaded after an error too, so the list shows what the table holds and not what was asked
    // for.
    ShowDirectory(m_directoryId);
}

std::int32_t CFileList::ShownDomain() const
{
    CDBFile dir;
    return dir.OpenById(m_directoryId) ? dir.m_Domain.Value() : 0;
}

void CFileList::SetUser(const std::vector<int>& selected)
{
    std::int32_t user = 0;
    try {
        user = m_choices.ChooseUser(ShownDomain());
    } catch (const CDBException& e) {
        return Failed(e);
    }
    // Zero stands for no choice: the entries stay as they are and the list is not reloaded.
    if (user != 0)
        ApplyToSelected(selected, [user](CDBFile& f) { f.m_UserID = user; });
}

void CFileList::SetGroup(const std::vector<int>& selected)
{
    std::int32_t group = 0;
    try {
        group = m_choices.ChooseGroup(ShownDomain());
    } catch (const CDBException& e) {
        return Failed(e);
    }
    if (group != 0)
        ApplyToSelected(selected, [group](CDBFile& f) { f.m_GroupID = group; });
}

void CFileList::SetSecurity(const std::vector<int>& selected)
{
    const std::optional<SecurityChange> boxes = m_choices.ChooseSecurity();
    if (!boxes)
        return;
    // The lambda keeps only a reference into `boxes`, so the change must be finished before this
    // method returns. The boxes run user, group, other, each as read, write, execute: group write
    // is 3 + 1 = 4.
    ApplyToSelected(selected, [&b = *boxes](CDBFile& f) {
        SetBit(f.m_UserRead, b[0]);
        SetBit(f.m_UserWrite, b[1]);
        SetBit(f.m_UserExecute, b[2]);
        SetBit(f.m_GroupRead, b[3]);
        SetBit(f.m_GroupWrite, b[4]);
        SetBit(f.m_GroupExecute, b[5]);
        SetBit(f.m_OtherRead, b[6]);
        SetBit(f.m_OtherWrite, b[7]);
        SetBit(f.m_OtherExecute, b[8]);
    });
}

namespace {

// The results are the key numbers m_order works with; no command here gives 3. Since 0 is a real
// key, -1 marks an id that is not a sort command, and callers must test for >= 0.
int KeyOf(int id)
{
    using namespace FileListCommand;
    switch (id) {
    case ByName: return 0;
    case BySize: return 1;
    case ByDate: return 2;
    case ByGroup: return 4;
    case ByOwner: return 5;
    case ByComment: return 6;
    default: return -1;
    }
}

}  // namespace

bool CFileList::OnCommand(int id, const std::vector<int>& selected)
{
    namespace C = FileListCommand;
    if (const int key = KeyOf(id); key >= 0) {
        SortBy(key);
        return true;
    }
    switch (id) {
    case C::Reverse: ToggleReverse(); return true;
    case C::Properties: this->Properties(selected); return true;
    case C::Delete: this->Delete(selected); return true;
    case C::SetUser: this->SetUser(selected); return true;
    case C::SetGroup: this->SetGroup(selected); return true;
    case C::SetSecurity: this->SetSecurity(selected); return true;
    default: return false;
    }
}

bool CFileList::IsChecked(int id) const
{
    if (id == FileListCommand::Reverse)
        return m_order.Reverse();
    const int key = KeyOf(id);
    // Without the first test, an id that is no sort command would show as checked if the current
    // key were ever -1.
    return key >= 0 && key == m_order.Key();
}
