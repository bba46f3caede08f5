#include "tree/PathCreation.h"

#include <cerrno>
#include <sys/stat.h>

std::string ProposedEntryPath(const std::string& parentPath, const std::string& name)
{
    if (parentPath.empty())
        return name;
    if (parentPath.back() == '/')
        return parentPath + name;
    return parentPath + "/" + name;
}

std::string DroppedFolderName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed == "/")
        return "Root";
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool CreatePathDirectories(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t next = path.find('/', at + 1);
        if (next == std::string::npos)
            next = path.size();
        const std::string folder = path.substr(0, next);
        at = next;
        // "//" and a trailing "/" name no folder of their own.
        if (folder.empty() || folder.back() == '/')
            continue;
        if (::mkdir(folder.c_str(), 0777) == 0)
            continue;
        if (errno != EEXIST)
            return false;
        struct stat seen {};
        if (::stat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
            return false;
    }
    return true;
}
