/*
 * Joins a folder and a name into a disk path and holds the tests for names. JoinPhysical applies
 * only IsSafeName; HasForbiddenCharacter and CutTrailingBlanks are separate steps for callers.
 */
#include "ftp/PhysicalPath.h"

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
    // The bytes are taken as unsigned: where char is signed, UTF-8 bytes would be negative and
    // fail the test against 0x20.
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
    // The ASCII white space the path walk cuts, whatever the locale: UTF-8 bytes stay.
    while (!name.empty() && (name.back() == ' ' || (name.back() >= '\t' && name.back() <= '\r')))
        name.pop_back();
    return name;
}
