#pragma once
// The display path of a directory entry: the owner's login, then the names from the root
// down, each after a "/". A user's root has no name, so "joe//pub/docs" is docs inside pub in
// joe's root, and "system/shared/docs" is docs in the group-shared directory "shared".

#include <cstdint>
#include <string>

// Empty when the entry is not a directory row. Throws CDBException.
std::string BuildEntryPath(std::int32_t entryId);
