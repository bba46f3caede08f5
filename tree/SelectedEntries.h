#pragma once
// The walk the file list's commands share: the entries of one directory whose IDs were
// selected, each handed over on its row.

#include <cstdint>
#include <functional>
#include <vector>

class CDBFile;

// Opens `file` on the entries of `directoryId` in ID order and calls `act` on each whose ID is
// among `ids`, as the current row; the walk moves on after it (Delete included). Selected
// entries gone meanwhile are skipped without a word. Throws CDBException.
void ForEachSelectedEntry(CDBFile& file, std::int32_t directoryId, std::vector<std::int32_t> ids,
                          const std::function<void(CDBFile&)>& act);
