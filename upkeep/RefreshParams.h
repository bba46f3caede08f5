#pragma once
// The parameters of one refresh run: eighteen 32-bit values, in this order.

#include <cstdint>

struct RefreshParams {
    std::int32_t includeSubdirectories = 0;  // 0/1: descend into subdirectory records
    std::int32_t includeHidden = 0;          // 0/1: add hidden entries
    std::int32_t includeSystem = 0;          // 0/1: add system entries
    std::int32_t purge = 0;                  // 0/1: delete records whose entry is missing
    std::int32_t addNew = 0;                 // 0/1: add records for entries without one
    std::int32_t root = 0;                   // directory record where the run starts
    std::int32_t owner = 0;                  // UserID of added records; 0 = the scanned directory's
    std::int32_t group = 0;                  // GroupID of added records; 0 = the scanned directory's
    std::int32_t domain = 0;                 // Domain of added records
    std::int32_t groupRead = 0;
    std::int32_t groupWrite = 0;
    std::int32_t groupExecute = 0;
    std::int32_t userRead = 0;
    std::int32_t userWrite = 0;
    std::int32_t userExecute = 0;
    std::int32_t otherRead = 0;
    std::int32_t otherWrite = 0;
    std::int32_t otherExecute = 0;
};

// What a run hands back to its caller.
struct RefreshOutcome {
    bool cancelled = false;         // the operator stopped it
    bool directoriesAdded = false;  // a directory record was added
};
