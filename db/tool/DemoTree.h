#pragma once
// The demo tree of a `make run` instance: the folders of one directory, mapped under the
// Default domain's anonymous root, with rows for the files in them.

#include <string>

// Maps every folder directly inside `dir` (read-only for guests; "incoming" also writable).
// Returns the number of rows added; entries that are already mapped are left alone.
int MapDemoTree(const std::string& dir);
