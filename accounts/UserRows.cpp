/*
 * Loads the user list's rows from the database and sorts them by the chosen column.
 */
#include "accounts/UserRows.h"

#include "db/QueryRecords.h"

#include <algorithm>
#include <optional>

namespace {

// Every user, or the one with this ID.
std::vector<UserRow> Read(std::optional<std::int32_t> userId)
{
    std::vector<UserRow> out;
    CDBUserShort list;
    if (userId)
        list.OpenById(*userId);
    else
        list.Open(CQuery());
    // Filled by position: the order must follow UserRow's fields, and m_Name goes into the domain
    // field.
    for (; !list.IsEOF(); list.MoveNext())
        out.push_back({list.m_UsersID.Value(), list.m_Login.Value(), list.m_Name.Value(), list.m_LastOn.Value()});
    return out;
}

int Compare(const UserRow& a, const UserRow& b, int column)
{
    switch (column) {
    case UserColDomain: return CompareNoCase(a.domain, b.domain);
    // Compared, not subtracted: a 64-bit difference may not fit the int result.
    case UserColLastOn: return a.lastOn < b.lastOn ? -1 : (a.lastOn > b.lastOn ? 1 : 0);
    default: return CompareNoCase(a.login, b.login);
    }
}

}  // namespace

std::vector<UserRow> LoadUserRows()
{
    return Read(std::nullopt);
}

std::vector<UserRow> LoadUserRow(std::int32_t userId)
{
    return Read(userId);
}

void SortUserRows(std::vector<UserRow>& rows, const CListSort& sort)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const UserRow& a, const UserRow& b) {
        const int c = Compare(a, b, sort.Column());
        // Descending flips the test instead of reversing the result, so equal rows keep their
        // order both ways.
        return sort.Ascending() ? c < 0 : c > 0;
    });
}
