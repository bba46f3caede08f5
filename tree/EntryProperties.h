#pragma once
// The file property sheet on an entry: on a record in memory (a new entry, or a row open for
// editing), and on a stored entry with the rename rules and the renaming of its disk file.

#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tree/PropertySheets.h"

#include <cstdint>
#include <string>

class CEntryProperties {
public:
    CEntryProperties(IOperator& op, IPropertySheets& sheets) : m_op(op), m_sheets(sheets) {}

    // True when the operator confirmed; the record then holds the edited fields. Reads the
    // owner's login, the group's name and a link's target: throws CDBException.
    bool EditEntryRecord(CDBFile& record);

    // True when the entry was saved. `name`, when given, receives the entry's name: the old
    // one when nothing was saved, the new one after saving. A database error is told to the
    // operator and ends it with false.
    bool EditEntryProperties(std::int32_t entryId, std::string* name = nullptr);

private:
    bool Refuse(const char* text);

    IOperator& m_op;
    IPropertySheets& m_sheets;
};

// Renames `oldName` to `newName` inside `folder`; false when the disk refuses, when the new
// name is taken there, or when the folder is not known.
bool RenamePhysicalFile(const std::string& folder, const std::string& oldName, const std::string& newName);
