/*
 * Checks new entry names and takes a folder's name from its path.
 */
#include "tree/EntryNames.h"

bool IsValidRename(const std::string& name)
{
    if (name.find_first_of("\\:*?\"<>|/") != std::string::npos)
        return false;
    // An empty name passes this test; EditEntryRecord turns blanks away earlier.
    return name != "." && name != "..";
}

ChosenFolder NameChosenFolder(const std::string& folder)
{
    ChosenFolder chosen{folder, {}};
    const std::string::size_type slash = folder.rfind('/');
    // For "/srv/pub" the last slash is at 4 and the name is "pub".
    if (slash == std::string::npos)
        chosen.name = folder;
    else if (slash + 1 == folder.size())
        chosen.name = "New";  // the file system's root; there are no drive letters
    else
        chosen.name = folder.substr(slash + 1);
    return chosen;
}
