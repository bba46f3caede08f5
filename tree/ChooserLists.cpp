/*
 * Turns database rows into the id, name and detail that a chooser shows; database errors pass
 * through to the caller.
 */
#include "tree/ChooserLists.h"

#include "db/Domains.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"

std::vector<ChooserRow> UserChoices(std::int32_t domainId)
{
    std::vector<ChooserRow> rows;
    CDBUserGroup users;
    users.Open(InDomain(domainId));
    // A domain without users skips the loop and gives an empty list.
    for (; !users.IsEOF(); users.MoveNext())
        rows.push_back({users.m_ID, users.m_Login, users.m_Name});
    return rows;
}

std::vector<ChooserRow> GroupChoices(std::int32_t domainId)
{
    std::vector<ChooserRow> rows;
    for (const DomainGroup& g : GroupsOfDomain(domainId))
        rows.push_back({g.id, g.name, g.comment});
    return rows;
}
