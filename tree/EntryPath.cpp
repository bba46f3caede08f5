#include "tree/EntryPath.h"

#include "db/Dialect.h"
#include "db/Lookups.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"

namespace {

// Deeper than any real tree; ends the walk should Parent values ever form a cycle.
constexpr int kMaxTreeDepth = 1000;

}  // namespace

std::string BuildEntryPath(std::int32_t entryId)
{
    // The separator is "/": this is what the operator reads on this system.
    CDBDirList row;
    row.m_strFilter = SqlFormat("id=%d", entryId);
    row.Open();
    if (row.IsEOF())
        return {};
    std::string text = row.m_Name;
    for (int depth = 0; row.m_Parent != 0 && depth < kMaxTreeDepth; ++depth) {
        row.m_strFilter = SqlFormat("id=%d", row.m_Parent.Value());
        row.Requery();
        if (row.IsEOF())
            return text;  // a parent that is gone: what is left of the path
        text = row.m_Name.Value() + "/" + text;
    }
    CDBFile top;
    if (!top.OpenById(row.m_ID))
        return text;
    return GetUserLogin(top.m_UserID) + "/" + text;
}
