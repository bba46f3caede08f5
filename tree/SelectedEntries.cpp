#include "tree/SelectedEntries.h"

#include "db/Queries.h"
#include "db/TableRecords.h"

#include <algorithm>

void ForEachSelectedEntry(CDBFile& file, std::int32_t directoryId, std::vector<std::int32_t> ids,
                          const std::function<void(CDBFile&)>& act)
{
    std::sort(ids.begin(), ids.end());
    file.Open(ChildrenOf(directoryId).SortedBy(Order::Id));
    // Both ascending: one pass over each.
    auto want = ids.begin();
    while (!file.IsEOF() && want != ids.end()) {
        const std::int32_t id = file.m_ID;
        if (id == *want) {
            act(file);
            file.MoveNext();
            ++want;
        } else if (id < *want) {
            file.MoveNext();
        } else {
            ++want;
        }
    }
}
