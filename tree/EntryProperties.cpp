/*
 * Shows an entry's fields in a sheet and carries confirmed edits back to the record, and for a
 * stored entry on to its row and its disk file. EditEntryProperties opens the row for editing, has
 * EditEntryRecord fill it, checks a changed name, renames the file and saves last. The disk is
 * touched only after both name checks have passed, so a name refused by them changes neither side.
 * Each refusal after Edit() calls CancelUpdate() before returning.
 */
#include "tree/EntryProperties.h"

#include "db/DbError.h"
#include "db/Lookups.h"
#include "tree/EntryNames.h"
#include "tree/EntryPath.h"
#include "tree/PhysicalRemoval.h"

#include <cstdio>
#include <fcntl.h>

namespace {

EntrySheetValues SheetValuesOf(const CDBFile& record)
{
    EntrySheetValues v;
    v.type = EntryTypeOf(record.m_Name, record.m_Link, record.m_Directory);
    v.name = record.m_Name;
    v.title = record.m_Title;
    v.path = record.m_Path;
    v.description = record.m_Description;
    v.userId = record.m_UserID;
    v.groupId = record.m_GroupID;
    v.permissions = RecordPermissions(record);
    v.size = record.m_Size;
    v.modified = record.m_Modified;
    v.created = record.m_Created;
    v.lastRead = record.m_LastRead;
    v.downloads = record.m_Downloads;
    if (v.type == EntryType::Link)
        v.linkTarget = BuildEntryPath(record.m_Link);
    v.ownerLogin = GetUserLogin(record.m_UserID);
    v.groupName = GetGroupName(record.m_GroupID);
    v.domain = record.m_Domain;
    return v;
}

// Size, dates, downloads and domain are not copied back, so a sheet that altered them would still
// leave the record's own values in place.
void CopyBack(const EntrySheetValues& v, CDBFile& record)
{
    record.m_Name = v.name;
    record.m_Path = v.path;
    record.m_Title = v.title;
    record.m_Description = v.description;
    SetRecordPermissions(record, v.permissions);
    record.m_UserID = v.userId;
    record.m_GroupID = v.groupId;
}

}  // namespace

bool CEntryProperties::Refuse(const char* text)
{
    m_op.Tell(text, OperatorIcon::Warning);
    return false;
}

bool CEntryProperties::EditEntryRecord(CDBFile& record)
{
    // A link is stored without a Path.
    if (EntryTypeOf(record.m_Name, record.m_Link, record.m_Directory) == EntryType::Link)
        record.m_Path = "";
    // The type is settled from the name the record came with: one without a name is a root
    // directory, and the loop below then accepts a blank name.
    EntrySheetValues shown = SheetValuesOf(record);
    std::optional<EntrySheetValues> edited = m_sheets.ShowEntrySheet(shown);
    // The sheet comes back with the operator's edits until the name is filled in or he cancels.
    while (edited && shown.type != EntryType::RootDirectory && edited->name.empty()) {
        m_op.Tell("File name cannot be blank.", OperatorIcon::Warning);
        shown = *edited;
        edited = m_sheets.ShowEntrySheet(shown);
    }
    // No value means the operator cancelled, at once or after the blank-name message. The record
    // then keeps its fields, except that a link's Path has already been emptied.
    if (!edited)
        return false;
    CopyBack(*edited, record);
    return true;
}

bool CEntryProperties::EditEntryProperties(std::int32_t entryId, std::string* name)
{
    try {
        CDBFile entry;
        if (!entry.OpenById(entryId))
            return false;
        const std::string oldName = entry.m_Name;
        if (name)
            *name = oldName;
        entry.Edit();
        if (!EditEntryRecord(entry)) {
            entry.CancelUpdate();
            return false;
        }
        const std::string newName = entry.m_Name;
        // An unchanged name skips the checks and the disk, so an entry whose stored name
        // IsValidRename would refuse can still have its other fields edited.
        if (newName != oldName) {
            if (EntryExists(entry.m_Parent, newName, entryId)) {
                entry.CancelUpdate();
                return Refuse("Unable to rename.  An entry by this name exists.");
            }
            if (!IsValidRename(newName)) {
                entry.CancelUpdate();
                return Refuse("Invalid file name");
            }
            // A file is found on the disk by its parent's Path plus its own name, so both must
            // change together. A directory has a Path of its own and a link has none, so for them
            // only the row changes.
            if (!entry.m_Directory && entry.m_Link == 0) {
                CDBFile parent;
                // A missing parent gives an empty folder, which RenamePhysicalFile refuses.
                const std::string folder = parent.OpenById(entry.m_Parent) ? parent.m_Path.Value() : std::string();
                if (!RenamePhysicalFile(folder, oldName, newName)) {
                    entry.CancelUpdate();
                    return Refuse("Unable to rename the file.");
                }
            }
        }
        if (name)
            *name = newName;
        // After a disk rename a failing save leaves the file under its new name.
        entry.Update();
        return true;
    } catch (const CDBException& e) {
        m_op.Tell(e.Message(), OperatorIcon::Error);
        return false;
    }
}

bool RenamePhysicalFile(const std::string& folder, const std::string& oldName, const std::string& newName)
{
    // Without a folder the names would be taken relative to the process.
    if (folder.empty() || !IsPlainEntryName(oldName) || !IsPlainEntryName(newName))
        return false;
    const std::string from = PhysicalFilePath(folder, oldName);
    const std::string to = PhysicalFilePath(folder, newName);
    // A plain rename would replace a file the database does not know of.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}
