#pragma once
// One physical directory's entries as a refresh sees them, sorted by name.
//
// Linux has no file attributes or short names, so they are mapped: hidden = the name starts
// with "."; read-only = the owner write bit is absent; "not to be added" stands for the
// temporary attribute and marks special files (FIFOs, sockets, devices: serving one could hang
// a download) and links to directories (descending into one could loop). A link to a file is
// its target's entry; a dangling link is left out. There is no system attribute.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ListingEntry {
    std::string name;
    bool directory = false;
    bool hidden = false;
    bool readOnly = false;
    bool neverAdded = false;
    std::int64_t size = 0;      // the whole size; 0 for a directory
    std::int64_t created = 0;   // birth time where the file system keeps one, else last write
    std::int64_t modified = 0;  // last write
    std::int64_t accessed = 0;  // last access
    bool matched = false;
};

// Byte by byte as unsigned values, case-sensitive: <0, 0, >0.
int CompareNames(std::string_view a, std::string_view b);

// Every entry of `directory` but "." and "..", sorted by CompareNames; false when it cannot
// be listed.
bool ListDirectory(const std::string& directory, std::vector<ListingEntry>& entries);

// The entry called `name` in a sorted listing, or null.
ListingEntry* FindEntry(std::vector<ListingEntry>& entries, std::string_view name);
