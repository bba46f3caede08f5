#pragma once
// What the file property sheet shows of an entry besides its editable texts: the type it is
// taken for, and the size and dates as the operator reads them.

#include <cstdint>
#include <string>

enum class EntryType { File, Directory, Link, RootDirectory };

// Decided in this order: no name is a root, then a link, then a directory.
EntryType EntryTypeOf(const std::string& name, std::int32_t link, bool directory);
// "File", "Directory", "Link" or "Root Directory".
const char* EntryTypeText(EntryType type);

// The size in bytes for a file, "n/a" for every other type.
std::string FormatEntrySize(EntryType type, std::int64_t size);
// The local date and time in the long form, e.g. "Tuesday, March 14, 2023 12:41:29".
std::string FormatEntryDate(std::int64_t when);
