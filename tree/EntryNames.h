#pragma once
// The name rules of a rename in the property sheet, and the browse button's name for a folder.

#include <string>

// False for a name with \ : * ? " < > | in it. Also false, on this system, for a name with "/"
// (it would move the file into another folder) and for "." and ".." (they name no file of
// their own).
bool IsValidRename(const std::string& name);

// The folder chooser's result as "&Path" and "&Name" take it.
struct ChosenFolder {
    std::string path;
    std::string name;
};
// The name is what follows the last "/", or "New" for "/" itself.
ChosenFolder NameChosenFolder(const std::string& folder);
