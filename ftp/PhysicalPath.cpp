#include "ftp/PhysicalPath.h"

std::string JoinPhysical(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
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
