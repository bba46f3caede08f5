#pragma once
// Adding, editing and deleting groups, with their SITE rights. The operator who is asked and
// told comes in with the seams; database errors throw CDBException and end the command.

#include "accounts/GroupSheet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CDBGroup;
class IOperator;

struct GroupAdminSeams {
    explicit GroupAdminSeams(IOperator& op) : op(op) {}

    IOperator& op;
    IGroupSheet* sheet = nullptr;
    // Told once a group has been added, so open lists and the tree show it.
    std::function<void(std::int32_t groupId)> groupAdded;
};

// The SITE page of a group: every command, the group's own granted; a new group gets command 9.
SitePage LoadSitePage(std::int32_t groupId, bool newGroup);

struct GroupEdit {
    bool ok = false;
    std::optional<std::vector<std::int32_t>> site;
};

// Shows the sheet on the record's Name and Comment; on OK copies them back ("system" keeps its name).
GroupEdit EditGroupRecord(IOperator& op, CDBGroup& group, bool newGroup, IGroupSheet& sheet);

// Adds a group; domainId 0 lets the operator pick. The new ID, 0 when none was added.
std::int32_t AddGroup(std::int32_t domainId, const GroupAdminSeams& seams);

// Edits and stores a group: the stored name and comment, nothing when nothing was stored.
std::optional<GroupSheetValues> EditGroup(std::int32_t groupId, const GroupAdminSeams& seams);

// Asks, then moves the group's files and users to the domain's "system" group and deletes it.
bool DeleteGroup(IOperator& op, std::int32_t groupId);
