#pragma once
// Writes "index.txt" into a directory's physical folder: the directory's entries with date
// and title between the domain's text header and footer.

#include "upkeep/DomainTexts.h"

#include <cstdint>
#include <ctime>
#include <string>

struct IndexOptions {
    bool includeSubdirectories = true;
    bool skipBlank = false;
};

// The "Last updated" form: long date, time, time-zone name.
std::string IndexTimestamp(std::int64_t when);

// Writes the index of `directoryId` (and of its subdirectory records when asked) with the same
// texts for every directory; `now` is the time the indexes say they were updated. An index
// that cannot be created is skipped; a missing directory record, or one with no Path, does
// nothing. Database errors propagate.
void BuildIndex(std::int32_t directoryId, const IndexOptions& options, const DomainTexts& texts,
                std::int64_t now = static_cast<std::int64_t>(std::time(nullptr)));
