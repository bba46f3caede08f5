#pragma once
// The one way a new entry of the virtual tree is written: MKD, an upload's new file and a
// refresh's new entries all start their Files row here.

#include "db/TableRecords.h"

#include <cstdint>
#include <string>

struct NewEntry {
    std::string name;
    std::string path;  // the physical folder of a directory; empty for a file
    std::int32_t parent = 0;
    std::int32_t domain = 0;
    std::int32_t owner = 0;
    std::int32_t group = 0;
    bool directory = false;
    std::int64_t size = 0;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::int64_t lastRead = 0;
};

// Opens `row` on a new Files row holding `entry`, with no link, no downloads and an empty
// title and description. The caller sets the nine permission bits and calls Update.
void StartNewEntry(CDBFile& row, const NewEntry& entry);
