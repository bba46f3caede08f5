/*
 * Joins a directory path and an entry name and hands the result to unlink or rmdir, once empty
 * paths and, for files, unsuitable names have been turned away.
 */
#include "tree/PhysicalRemoval.h"

#include <unistd.h>

std::string PhysicalFilePath(const std::string& directoryPath, const std::string& name)
{
    std::string path = directoryPath;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

bool IsPlainEntryName(const std::string& name)
{
    // The system call stops at a NUL, so a name made of "a", NUL and "b" would otherwise delete
    // "a".
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void RemovePhysicalFile(const std::string& directoryPath, const std::string& name)
{
    if (directoryPath.empty() || !IsPlainEntryName(name))
        return;
    // unlink, not remove: an entry that is really a folder on disk stays.
    (void)::unlink(PhysicalFilePath(directoryPath, name).c_str());
}

void RemovePhysicalFolder(const std::string& path)
{
    if (path.empty())
        return;
    (void)::rmdir(PhysicalFilePath(path, "").c_str());
}
