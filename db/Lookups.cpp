/*
 * Answers small questions about users, groups and entries by opening a query on a record object
 * that threads share, under that object's lock. A missing row is an ordinary answer here: a
 * placeholder name, 0, false or an empty path. GetSystemUserId is the exception, as it writes the
 * missing user and its root directory and so changes the database.
 */
#include "db/Lookups.h"

#include "db/DbError.h"
#include "db/Queries.h"
#include "db/ReservedNames.h"
#include "db/RootDirectory.h"
#include "db/SharedRecords.h"

namespace {

// Parent chains deeper than this are cycles in the data, not directories.
constexpr int kMaxDepth = 1000;

}  // namespace

std::string GetUserLogin(std::int32_t userId)
{
    // Held until the return value has been built: another thread's Open on the shared record would
    // replace the row being read.
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    user.Open(ById(userId));
    return user.IsEOF() ? std::string("<Unknown>") : user.m_Login.Value();
}

std::string GetGroupName(std::int32_t groupId)
{
    std::lock_guard<std::mutex> hold(SharedGroupLock());
    CDBGroup& group = SharedGroupRecord();
    group.Open(ById(groupId));
    return group.IsEOF() ? std::string("<Unknown>") : group.m_Name.Value();
}

std::int32_t GetUserDomain(std::int32_t userId)
{
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    user.Open(ById(userId));
    return user.IsEOF() ? 0 : user.m_Domain.Value();
}

std::int32_t GetGroupDomain(std::int32_t groupId)
{
    std::lock_guard<std::mutex> hold(SharedGroupLock());
    CDBGroup& group = SharedGroupRecord();
    group.Open(ById(groupId));
    return group.IsEOF() ? 0 : group.m_Domain.Value();
}

std::int32_t GetSystemGroupId(std::int32_t domainId)
{
    std::lock_guard<std::mutex> hold(SharedGroupLock());
    CDBGroup& group = SharedGroupRecord();
    group.Open(GroupByName(domainId, kSystemGroup));
    return group.IsEOF() ? 0 : group.m_ID.Value();
}

std::int32_t GetAnonymousUserId(std::int32_t domainId)
{
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    user.Open(UserByLogin(domainId, kAnonymousLogin));
    return user.IsEOF() ? 0 : user.m_ID.Value();
}

std::int32_t GetSystemUserId(std::int32_t domainId)
{
    // Held through the creation below as well, so two threads of this process that both miss the
    // user cannot both add it. Nothing called from here may take this lock again, since std::mutex
    // is not recursive.
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& shared = SharedUserRecord();
    const CQuery systemUser = UserByLogin(domainId, kSystemLogin);
    shared.Open(systemUser);
    if (!shared.IsEOF())
        return shared.m_ID.Value();

    // Separate objects, as for a new domain: the shared group record has its own lock.
    CDBGroup group;
    group.Open(GroupByName(domainId, kSystemGroup));
    const std::int32_t groupId = group.IsEOF() ? 0 : group.m_ID.Value();
    group.Close();

    CDBUser user;
    user.Open(systemUser);
    user.AddNew();
    user.m_Login = kSystemLogin;
    user.m_Name = "System";
    user.m_Group = groupId;
    user.m_Domain = domainId;
    user.m_Password = "";
    user.m_MaxUsers = 0;
    user.m_StartDirectory = "/";
    user.m_LastOn = DbNow();
    user.Update();
    // Runs the same query again to stand on the stored row, whose ID the root directory needs as
    // its owner.
    user.Requery();
    if (user.IsEOF())
        throw CDBException("The system user could not be read back", "HY000");
    const std::int32_t userId = user.m_ID.Value();
    // User and root directory refer to each other, so the user is stored first without a root, and
    // edited once the directory's ID is known.
    const std::int32_t rootId = CreateRootDirectory(domainId, groupId, userId, true);
    user.Edit();
    user.m_RootDirectory = rootId;
    user.Update();
    return userId;
}

bool LoginExists(const std::string& login, std::int32_t domainId)
{
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    user.Open(UserByLogin(domainId, login));
    return !user.IsEOF();
}

bool EntryExists(std::int32_t parentId, const std::string& name, std::int32_t exceptId)
{
    std::lock_guard<std::mutex> hold(EntryExistsLock());
    CDBPathFind& path = SharedEntryExistsRecord();
    path.Open(exceptId != 0 ? OtherChildNamed(parentId, name, exceptId) : ChildNamed(parentId, name));
    return !path.IsEOF();
}

std::string GetEntryPath(std::int32_t fileId)
{
    std::lock_guard<std::mutex> hold(EntryPathLock());
    CDBPathFind& path = SharedEntryPathRecord();
    path.Open(ById(fileId));
    if (path.IsEOF())
        return {};
    std::string result;
    // Climbs from the entry to its root, putting each name in front. For b in a under the root:
    // "/b", then "/a/b", then the root's parent is 0 and the walk ends before its empty name adds
    // another slash. A root asked for directly gives "/". A missing parent or the depth limit ends
    // the walk with the path built so far.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        result = "/" + path.m_Name.Value() + result;
        const std::int32_t parent = path.m_Parent.Value();
        if (parent == 0)
            break;
        path.Open(ById(parent));
        if (path.IsEOF() || path.m_Parent.Value() == 0)
            break;  // reached the root, whose name is empty
    }
    return result;
}
