#pragma once
// The two property sheets as the procedures around them see them: shown with these values,
// they give back the edited values, or nothing when the operator cancelled. The procedures
// talk to the operator through this and IOperator only, so they run and are tested without
// widgets.

#include "db/BlockRule.h"
#include "db/EntryPermissions.h"
#include "tree/EntryDisplay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct EntrySheetValues {
    EntryType type = EntryType::File;
    // Edited.
    std::string name;
    std::string title;  // "Short &Description"
    std::string path;
    std::string description;
    std::int32_t userId = 0;
    std::int32_t groupId = 0;
    EntryPermissions permissions;
    // Shown only.
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t created = 0;
    std::int64_t lastRead = 0;
    std::int32_t downloads = 0;
    std::string linkTarget;  // a link's target as a display path
    std::string ownerLogin;  // "<Unknown>" when the owner is missing
    std::string groupName;
    std::int32_t domain = 0;  // where the owner and group choosers look
};

struct DomainSheetValues {
    std::int32_t id = 0;  // the Blocking page's domain
    std::string name;
    std::string ip;
    std::string motd;
    std::string textHeader;
    std::string textFooter;
    std::vector<BlockRule> rules;
    // Set when the Blocking page was opened: only then does OK rewrite the rules.
    bool rulesShown = false;
};

class IPropertySheets {
public:
    virtual ~IPropertySheets() = default;
    // The file property sheet (CFileProp).
    virtual std::optional<EntrySheetValues> ShowEntrySheet(const EntrySheetValues& values) = 0;
    // The domain property sheet (CDomainSheet).
    virtual std::optional<DomainSheetValues> ShowDomainSheet(const DomainSheetValues& values) = 0;
};
