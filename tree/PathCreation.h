#pragma once
// The disk side of adding a directory: how a new entry's folder is proposed, named and made.

#include <string>

// A new entry's proposed Path: the parent's Path, "/" unless it is empty or already ends in
// one, and the name; the bare name when the parent has no Path.
std::string ProposedEntryPath(const std::string& parentPath, const std::string& name);

// The name a folder dropped onto the tree gets: what follows its last "/" (trailing ones
// ignored), "Root" for "/" itself.
std::string DroppedFolderName(const std::string& path);

// Makes every missing folder along an absolute `path`, from the outermost inwards, the last
// one included. A folder that already exists is no error; folders made before a failure stay.
// False on the first failure, and for a relative or empty path (it would be taken against the
// process's working folder).
bool CreatePathDirectories(const std::string& path);
