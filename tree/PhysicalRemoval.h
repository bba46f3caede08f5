#pragma once
// Removing the disk files and folders behind deleted entries. Failures are ignored: the rows
// go whether or not the disk lets go.

#include <string>

// The directory's Path, "/" unless the Path is empty or already ends in one, and the Name.
std::string PhysicalFilePath(const std::string& directoryPath, const std::string& name);

// Whether an entry name from the database names something directly inside its directory.
// FTP clients choose names through uploads and renames, so "", ".", "..", and names holding
// "/" or a NUL are refused before anything is removed by them.
bool IsPlainEntryName(const std::string& name);

// Unlinks the file `name` in `directoryPath`; does nothing for a name IsPlainEntryName refuses
// or a directory without a Path (the name would be taken relative to the process).
void RemovePhysicalFile(const std::string& directoryPath, const std::string& name);

// Removes the folder at `path` if it is empty; never recursively.
void RemovePhysicalFolder(const std::string& path);
