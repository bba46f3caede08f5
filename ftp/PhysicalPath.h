#pragma once
// Where a virtual entry lives on disk, and which names may reach the disk at all.

#include <optional>
#include <string>

// A file's physical path: its directory's folder, "/", its name. None when the folder is empty
// (a root, a link or a directory that maps no folder: the join would name "/name") or the name
// is not safe: every path the sessions build from a row goes through here.
std::optional<std::string> JoinPhysical(const std::string& folder, const std::string& name);

// False for a name that could leave its directory: one holding "/", exactly "." or "..",
// empty, or holding a NUL or other control byte.
bool IsSafeName(const std::string& name);

// True when the name holds one of the eight characters no stored name may hold: \ : * ? " < > |
bool HasForbiddenCharacter(const std::string& name);

// A new name as the lookups will see it: trailing white space cut.
std::string CutTrailingBlanks(std::string name);
