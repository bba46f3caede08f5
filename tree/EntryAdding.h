#pragma once
// Adding one entry to the virtual tree: a directory below a directory, a group-shared
// directory, a folder dropped onto the tree, or a link. Every way of adding goes through
// AddEntry, which lets the operator edit the new record in the file property sheet, checks it
// against the database and the disk, and inserts it. No widgets: the operator is reached
// through IOperator and the sheet through IPropertySheets, so a window or a command line can
// drive it.

#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tree/PropertySheets.h"

#include <cstdint>
#include <string>

class CEntryAdding {
public:
    CEntryAdding(IOperator& op, IPropertySheets& sheets) : m_op(op), m_sheets(sheets) {}

    // Creates one entry below `parentId` (0 together with `sharedGroup` for a group-shared
    // directory), named `name`, mapping `path` (empty: proposed from the parent's Path), a link
    // to `linkTarget` when that is not 0. The new row's ID; 0 when the parent is gone or is not
    // a directory (a file or a link row), the
    // operator cancelled the sheet, a check refused it (the operator has been told why), or a
    // database error ended it (told; rows already written stay).
    std::int32_t AddEntry(std::int32_t parentId, const std::string& name, const std::string& path,
                          std::int32_t linkTarget, std::int32_t sharedGroup);

    // Add Directory: a directory "New" below `parentId` (a directory, or a user's root).
    std::int32_t AddDirectory(std::int32_t parentId) { return AddEntry(parentId, "New", "", 0, 0); }
    // Add Shared Directory: a directory "New" that the group shares.
    std::int32_t AddSharedDirectory(std::int32_t groupId) { return AddEntry(0, "New", "", 0, groupId); }

    // The record AddEntry shows in the sheet: the parent's row with the new name, path, parent
    // and link, or for a shared directory (group not 0) a fresh row of the group's domain owned
    // by its "system" user. False when the parent row is gone or is not a directory. Throws
    // CDBException.
    bool BuildNewRecord(CDBFile& record, std::int32_t parentId, const std::string& name, const std::string& path,
                        std::int32_t linkTarget, std::int32_t sharedGroup);

    // The checks of a new entry, in order: a name its parent already holds, then (links stop
    // here) a Path that is not absolute, a Path another entry maps, and the disk: a missing
    // folder is created when the operator agrees, something else there is refused. True when
    // the entry may be inserted; otherwise the operator has been told why and nothing was
    // written. Throws CDBException.
    bool ValidateNewEntry(const CDBFile& record);

    // Inserts the record as a new Files row, every column but ID; its new ID. Throws CDBException.
    static std::int32_t InsertEntry(const CDBFile& record);

private:
    bool Refuse(const char* text);

    IOperator& m_op;
    IPropertySheets& m_sheets;
};

// The root directory of a user ([Root Directory] of its Users row); 0 when there is no such
// user. Throws CDBException.
std::int32_t UserRootDirectory(std::int32_t userId);
