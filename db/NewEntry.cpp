/*
 * Turns a NewEntry into a pending Files row: the fields are filled here, and the row is stored
 * once the caller has added the permission bits and called Update.
 */
#include "db/NewEntry.h"

void StartNewEntry(CDBFile& row, const NewEntry& entry)
{
    row.Open();
    row.AddNew();
    row.m_Name = entry.name;
    row.m_Path = entry.path;
    row.m_Parent = entry.parent;
    row.m_Domain = entry.domain;
    row.m_UserID = entry.owner;
    row.m_GroupID = entry.group;
    row.m_Directory = entry.directory;
    row.m_Link = 0;
    row.m_Downloads = 0;
    row.m_Size = entry.size;
    row.m_Title = "";
    row.m_Description = "";
    row.m_Created = entry.created;
    row.m_Modified = entry.modified;
    row.m_LastRead = entry.lastRead;
}
