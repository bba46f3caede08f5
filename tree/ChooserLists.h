#pragma once
// The rows the user and group choosers list, in the order the database returns them.

#include <cstdint>
#include <string>
#include <vector>

struct ChooserRow {
    std::int32_t id = 0;
    std::string name;    // the login, or the group's name
    std::string detail;  // the user's group name, or the group's comment
    friend bool operator==(const ChooserRow&, const ChooserRow&) = default;
};

// From "User and Group", the domain's users (InDomain). Throws CDBException.
std::vector<ChooserRow> UserChoices(std::int32_t domainId);
// From Groups, the domain's groups (GroupsOfDomain). Throws CDBException.
std::vector<ChooserRow> GroupChoices(std::int32_t domainId);
