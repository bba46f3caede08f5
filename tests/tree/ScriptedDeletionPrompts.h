#pragma once
// Deletion prompts answered from fields a test sets, keeping what they were shown.
#include "tree/DeletionPrompts.h"

#include <string>
#include <vector>

class CScriptedDeletionPrompts : public IDeletionPrompts {
public:
    DeletionConfirmation ConfirmDeletion(const std::string& firstLine) override
    {
        firstLines.push_back(firstLine);
        return confirmation;
    }
    bool ConfirmLinksInUse(const std::vector<LinkInUse>& links) override
    {
        linkLists.push_back(links);
        return deleteLinks;
    }

    DeletionConfirmation confirmation{true, false};
    bool deleteLinks = false;
    std::vector<std::string> firstLines;
    std::vector<std::vector<LinkInUse>> linkLists;
};
