/*
 * Fills the choosers' lists by reading the records of one domain from first to last; a domain
 * without users or groups gives an empty list, and database errors pass through to the caller.
 */
#include "tree/ChooserLists.h"

#include "db/Dialect.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"

std::vector<ChooserRow> UserChoices(std::int32_t domainId)
{
    std::vector<ChooserRow> rows;
    CDBUserGroup users;
    users.m_strFilter = SqlFormat("domain=%d", domainId);
    users.Open();
    for (; !users.IsEOF(); users.MoveNext())
        rows.push_back({users.m_ID, users.m_Login, users.m_Name});
    return rows;
}

std::vector<ChooserRow> GroupChoices(std::int32_t domainId)
{
    std::vector<ChooserRow> rows;
    CDBGroup groups;
    groups.m_strFilter = SqlFormat("domain=%d", domainId);
    groups.Open();
    for (; !groups.IsEOF(); groups.MoveNext())
        rows.push_back({groups.m_ID, groups.m_Name, groups.m_Comment});
    return rows;
}
