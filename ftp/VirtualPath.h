#pragma once
// The walk from a path as a session sees it to its entry in the virtual tree. Sessions walk
// from their own place; the command-line administration walks from a user's root the same way.

#include <cstdint>
#include <optional>
#include <string>

class CDBFile;

struct PathStart {
    std::int32_t root = 0;     // the user's root directory
    std::int32_t current = 0;  // where a relative path starts
    std::int32_t group = 0;    // the user's group: its shared directories sit in the root
};

// The entry `path` names, or nothing. With `entry`, the entry's whole row is read into it.
std::optional<std::int32_t> WalkVirtualPath(const PathStart& start, const std::string& path, CDBFile* entry = nullptr);

// The names of `rest` walked down from the directory `position`; at the first step the group's
// shared directories count as the root's entries.
std::optional<std::int32_t> WalkEntries(std::int32_t position, std::int32_t group, std::string rest,
                                        CDBFile* entry = nullptr);
