/*
 * Turns a textual mode into the permission flags of a file row.
 */
#include "db/EntryMode.h"

void SetEntryMode(CDBFile& row, std::string_view mode)
{
    DbBool* bits[9] = {&row.m_UserRead,  &row.m_UserWrite,  &row.m_UserExecute,
                       &row.m_GroupRead, &row.m_GroupWrite, &row.m_GroupExecute,
                       &row.m_OtherRead, &row.m_OtherWrite, &row.m_OtherExecute};
    // Positions past the end of a short mode are cleared: "rw-" leaves group and other without
    // rights.
    for (std::size_t i = 0; i < 9; ++i)
        *bits[i] = i < mode.size() && mode[i] != '-';
}
