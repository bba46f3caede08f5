#pragma once
// The rows of the user list: read from UserList, kept with what sorting and the commands need.

#include "accounts/ListSort.h"

#include <cstdint>
#include <string>
#include <vector>

struct UserRow {
    std::int32_t id = 0;
    std::string login;
    std::string domain;
    std::int64_t lastOn = 0;
};

enum UserColumn { UserColName, UserColDomain, UserColLastOn, UserColCount };

// Every account in the order UserList returns them.
std::vector<UserRow> LoadUserRows();
// The one account, for appending it to an open list; empty when it does not exist.
std::vector<UserRow> LoadUserRow(std::int32_t userId);

// Stable: rows that compare equal keep their order.
void SortUserRows(std::vector<UserRow>& rows, const CListSort& sort);
