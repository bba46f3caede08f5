#include "db/EntryMode.h"

#include "db/EntryPermissions.h"

void SetEntryMode(CDBFile& row, std::string_view mode)
{
    SetRecordPermissions(row, PermissionsOfMode(mode));
}
