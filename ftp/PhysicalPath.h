#pragma once
// Where a virtual entry lives on disk, and which names may reach the disk at all.

#include <string>

// A file's physical path: its directory's folder, "/", its name.
std::string JoinPhysical(const std::string& folder, const std::string& name);

// False for a name that could leave its directory: one holding "/", exactly "." or "..",
// empty, or holding a NUL or other control byte.
bool IsSafeName(const std::string& name);

// True when the name holds one of the eight characters no stored name may hold: \ : * ? " < > |
bool HasForbiddenCharacter(const std::string& name);
