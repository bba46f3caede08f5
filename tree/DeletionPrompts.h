#pragma once
// The two deletion questions a message box cannot ask. The procedures talk to the operator
// through this and IOperator only, so they run and are tested without widgets.

#include <string>
#include <vector>

struct DeletionConfirmation {
    bool confirmed = false;            // OK
    bool deletePhysicalFiles = false;  // state of "&Delete physical files"
};

// A link that points into a subtree about to be deleted.
struct LinkInUse {
    std::string name;
    std::string login;  // its owner
};

class IDeletionPrompts {
public:
    virtual ~IDeletionPrompts() = default;
    // "Deleting": the first line, "Are you really sure?", the box "&Delete physical files"
    // (clear at first), OK and Cancel.
    virtual DeletionConfirmation ConfirmDeletion(const std::string& firstLine) = 0;
    // "Directories in Use": the links, OK and Cancel. True on OK.
    virtual bool ConfirmLinksInUse(const std::vector<LinkInUse>& links) = 0;
};
