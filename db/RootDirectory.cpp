#include "db/RootDirectory.h"

#include "db/Dialect.h"
#include "db/EntryMode.h"
#include "db/TableRecords.h"

std::int32_t CreateRootDirectory(std::int32_t domainId, std::int32_t groupId, std::int32_t userId, bool otherAccess)
{
    CDBFile file;
    file.Open();
    file.AddNew();
    std::int64_t now = DbNow();
    file.m_Created = now;
    file.m_Modified = now;
    file.m_LastRead = now;
    file.m_Directory = true;
    file.m_Name = "";
    file.m_Path = "";
    file.m_Parent = 0;
    file.m_Title = "Root Directory";
    file.m_Downloads = 0;
    file.m_Link = 0;
    // The group gets nothing; others may read and enter when asked for.
    SetEntryMode(file, otherAccess ? "rwx---r-x" : "rwx------");
    file.m_UserID = userId;
    file.m_GroupID = groupId;
    file.m_Domain = domainId;
    file.Update();
    file.m_strFilter = SqlFormat("userid=%d and parent=0", userId);
    file.Requery();
    return file.IsEOF() ? 0 : file.m_ID.Value();
}
