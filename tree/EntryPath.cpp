#include "tree/EntryPath.h"

#include "db/Lookups.h"
#include "db/Queries.h"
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
    if (!row.OpenById(entryId))
        return {};
    std::string text = row.m_Name;
    for (int depth = 0; row.m_Parent != 0 && depth < kMaxTreeDepth; ++depth) {
        if (!row.OpenById(row.m_Parent.Value()))
            return text;  // a parent that is gone: what is left of the path
        text = row.m_Name.Value() + "/" + text;
    }
    CDBFile top;
    if (!top.OpenById(row.m_ID))
        return text;
    return GetUserLogin(top.m_UserID) + "/" + text;
}
