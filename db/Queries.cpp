#include "db/Queries.h"

#include "db/Database.h"
#include "db/Dialect.h"

namespace {

// A name or login between single quotes.
std::string Quoted(const std::string& text)
{
    return '\'' + SqlEscape(text) + '\'';
}

}  // namespace

CQuery ById(std::int32_t id, const std::string& column)
{
    return QueryOnFilter(column + SqlFormat("=%d", id));
}

CQuery InDomain(std::int32_t domainId)
{
    return QueryOnFilter(SqlFormat("domain=%d", domainId));
}

CQuery OfUser(std::int32_t userId)
{
    return QueryOnFilter(SqlFormat("userid=%d", userId));
}

CQuery ChildrenOf(std::int32_t parentId)
{
    return QueryOnFilter(SqlFormat("parent=%d", parentId));
}

CQuery SubdirectoriesOf(std::int32_t parentId)
{
    return QueryOnFilter(SqlFormat("parent=%d and directory=yes", parentId));
}

CQuery RealSubdirectoriesOf(std::int32_t parentId)
{
    return QueryOnFilter(SqlFormat("parent=%d and directory=yes and link=0", parentId));
}

CQuery PlainFilesIn(std::int32_t parentId)
{
    return QueryOnFilter(SqlFormat("parent=%d and directory=no", parentId));
}

CQuery ChildNamed(std::int32_t parentId, const std::string& name)
{
    return QueryOnFilter(SqlFormat("parent=%d and name=", parentId) + Quoted(name));
}

CQuery OtherChildNamed(std::int32_t parentId, const std::string& name, std::int32_t exceptId)
{
    return QueryOnFilter(SqlFormat("parent=%d and name=", parentId) + Quoted(name) +
                         SqlFormat(" and id<>%d", exceptId));
}

CQuery ChildNamedOrShared(std::int32_t parentId, std::int32_t groupId, const std::string& name)
{
    // Each side of the "or" carries the whole condition, so both can use the index on parent
    // and name instead of scanning every entry.
    const std::string quoted = Quoted(name);
    return QueryOnFilter(SqlFormat("(parent=%d and name=", parentId) + quoted +
                         SqlFormat(") or (parent=0 and groupid=%d and name=", groupId) + quoted + ")");
}

CQuery DirectoryNamed(std::int32_t parentId, const std::string& name)
{
    return QueryOnFilter(SqlFormat("parent=%d and name=", parentId) + Quoted(name) + " and directory=YES");
}

CQuery DirectoryNamedOrShared(std::int32_t parentId, std::int32_t groupId, const std::string& name)
{
    const std::string quoted = Quoted(name);
    return QueryOnFilter(SqlFormat("(parent=%d and name=", parentId) + quoted + " and directory=YES) or " +
                         SqlFormat("(parent=0 and groupid=%d and name=", groupId) + quoted + " and directory=YES)");
}

CQuery RootOf(std::int32_t userId)
{
    return QueryOnFilter(SqlFormat("parent=0 and userid=%d and size>=0", userId));
}

CQuery SharedDirectoriesOf(std::int32_t groupId)
{
    return QueryOnFilter(SqlFormat("groupid=%d and size<0 and directory=yes and parent=0", groupId));
}

CQuery AllDirectories()
{
    return QueryOnFilter("directory=yes");
}

CQuery DirectoriesInDomain(std::int32_t domainId)
{
    return QueryOnFilter(SqlFormat("domain=%d and directory=yes", domainId));
}

CQuery FirstLevelDirectories()
{
    return QueryOnFilter(
        "directory=YES and link=0 and parent in (select id from files where directory=yes and parent=0 and link=0)");
}

CQuery EntriesMappedTo(const std::string& folder)
{
    const std::string quoted = SqlEscape(folder);
    return QueryOnFilter("path='" + quoted + "' or path='" + quoted + "/'");
}

CQuery UserByLogin(std::int32_t domainId, const std::string& login)
{
    return QueryOnFilter("login=" + Quoted(login) + SqlFormat(" and domain=%d", domainId));
}

CQuery MembersOf(std::int32_t groupId)
{
    return QueryOnFilter(SqlFormat("`group`=%d", groupId));
}

CQuery GroupByName(std::int32_t domainId, const std::string& name)
{
    return QueryOnFilter("name=" + Quoted(name) + SqlFormat(" and domain=%d", domainId));
}

CQuery SiteRightsOf(std::int32_t groupId)
{
    return QueryOnFilter(SqlFormat("`group id`=%d", groupId));
}

CQuery DomainNamed(const std::string& name)
{
    return QueryOnFilter("name=" + Quoted(name));
}

CQuery DomainAt(const std::string& address)
{
    return QueryOnFilter("ip=" + Quoted(address));
}

void SetGuestLocked(std::int32_t domainId, bool locked)
{
    ExecuteSql(
        SqlFormat("update users set locked=%s where login='anonymous' and domain=%d", locked ? "YES" : "NO", domainId));
}

void DeleteSiteRightsOf(std::int32_t groupId)
{
    ExecuteSql(SqlFormat("delete * from `site list` where `group id`=%d", groupId));
}

void MoveGroupFiles(std::int32_t fromGroup, std::int32_t toGroup)
{
    ExecuteSql(SqlFormat("UPDATE files SET groupid=%d WHERE groupid=%d", toGroup, fromGroup));
}

void MoveGroupMembers(std::int32_t fromGroup, std::int32_t toGroup)
{
    ExecuteSql(SqlFormat("UPDATE users SET `group`=%d WHERE `group`=%d", toGroup, fromGroup));
}

void DeleteFilesOf(std::int32_t userId)
{
    ExecuteSql(SqlFormat("DELETE FROM files WHERE userid=%d", userId));
}

void DeleteUserRow(std::int32_t userId)
{
    ExecuteSql(SqlFormat("delete from users where id=%d", userId));
}

void DeleteGroupRow(std::int32_t groupId)
{
    ExecuteSql(SqlFormat("delete from groups where id=%d", groupId));
}

void DeleteFileRow(std::int32_t fileId)
{
    ExecuteSql(SqlFormat("delete * from files where id=%d", fileId));
}

void MoveEntry(std::int32_t entryId, std::int32_t newParent)
{
    ExecuteSql(SqlFormat("update files set parent=%d where id=%d", newParent, entryId));
}

void DeleteDomainRows(std::int32_t domainId)
{
    ExecuteSql(SqlFormat("delete from users where domain=%d", domainId));
    ExecuteSql(SqlFormat("delete from files where domain=%d", domainId));
    ExecuteSql(SqlFormat("delete from groups where domain=%d", domainId));
    ExecuteSql(SqlFormat("delete from `site list` where `domain id`=%d", domainId));
}

void ClearDeletionList()
{
    ExecuteSql("DELETE FROM TempDirUsage");
}

void DeleteListedEntries()
{
    ExecuteSql("delete from files where id in (select id from tempdirusage)");
}

void DeleteLinksToListedEntries()
{
    ExecuteSql("DELETE FROM Files WHERE link IN (SELECT id FROM TempDirUsage)");
}

void ClearActivityLog()
{
    ExecuteSql("delete from log");
}
