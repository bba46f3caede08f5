#pragma once
// The rows of the group list: read from Group Query, kept with what sorting and the commands need.

#include "accounts/ListSort.h"

#include <cstdint>
#include <string>
#include <vector>

struct GroupRow {
    std::int32_t id = 0;
    std::string name;
    std::string domain;
    std::string comment;
};

enum GroupColumn { GroupColName, GroupColDomain, GroupColComment, GroupColCount };

std::vector<GroupRow> LoadGroupRows();
// The one group, for appending it to an open list; empty when it does not exist.
std::vector<GroupRow> LoadGroupRow(std::int32_t groupId);

// Stable, every column by its text without regard to case.
void SortGroupRows(std::vector<GroupRow>& rows, const CListSort& sort);
