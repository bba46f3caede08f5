#pragma once
// The file list's choices answered from fields a test sets, counting what was asked.
#include "tree/FileListChoices.h"

#include <vector>

class CScriptedFileListChoices : public IFileListChoices {
public:
    std::int32_t ChooseUser(std::int32_t domainId) override { return userDomains.push_back(domainId), user; }
    std::int32_t ChooseGroup(std::int32_t domainId) override { return groupDomains.push_back(domainId), group; }
    std::optional<SecurityChange> ChooseSecurity() override { return ++securityShown, security; }

    std::int32_t user = 0;
    std::int32_t group = 0;
    std::optional<SecurityChange> security;
    std::vector<std::int32_t> userDomains, groupDomains;
    int securityShown = 0;
};
