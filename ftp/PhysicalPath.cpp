#include "ftp/PhysicalPath.h"

#include <cctype>

std::optional<std::string> JoinPhysical(const std::string& folder, const std::string& name)
{
    if (folder.empty() || !IsSafeName(name))
        return std::nullopt;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsSafeName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool HasForbiddenCharacter(const std::string& name)
{
    return name.find_first_of("\\:*?\"<>|") != std::string::npos;
}

std::string CutTrailingBlanks(std::string name)
{
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}
