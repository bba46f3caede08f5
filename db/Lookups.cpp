/*
 * Answers small questions about users, groups and entries by pointing a shared record at a new
 * filter and reading the first row. Every function takes the lock that belongs to its record
 * before touching it and holds it until the result has been copied out, because the next caller
 * replaces the filter and the row. GetSystemUserId is the one that also writes: it creates the
 * user when the lookup finds none. EntryExists and GetEntryPath use two different path records, so
 * a name check does not wait for a long path walk.
 */
#include "db/Lookups.h"

#include "db/DbError.h"
#include "db/RootDirectory.h"
#include "db/SharedRecords.h"

namespace {

// Parent chains deeper than this are cycles in the data, not directories.
constexpr int kMaxDepth = 1000;

// Replaces both filter and sort, so nothing of the previous lookup on the shared record survives.
// The caller must hold that record's lock.
template <class R>
void Refilter(R& record, std::string filter) {
    record.m_strFilter = std::move(filter);
    record.m_strSort.clear();
    record.Requery();
}

}  // namespace

std::string GetUserLogin(std::int32_t userId) {
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    Refilter(user, SqlFormat("id=%d", userId));
    return user.IsEOF() ? std::string("<Unknown>") : user.m_Login.Value();
}

std::string GetGroupName(std::int32_t groupId) {
    std::lock_guard<std::mutex> hold(SharedGroupLock());
    CDBGroup& group = SharedGroupRecord();
    Refilter(group, SqlFormat("id=%d", groupId));
    return group.IsEOF() ? std::string("<Unknown>") : group.m_Name.Value();
}

std::int32_t GetUserDomain(std::int32_t userId) {
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    Refilter(user, SqlFormat("id=%d", userId));
    return user.IsEOF() ? 0 : user.m_Domain.Value();
}

std::int32_t GetGroupDomain(std::int32_t groupId) {
    std::lock_guard<std::mutex> hold(SharedGroupLock());
    CDBGroup& group = SharedGroupRecord();
    Refilter(group, SqlFormat("id=%d", groupId));
    return group.IsEOF() ? 0 : group.m_Domain.Value();
}

std::int32_t GetSystemGroupId(std::int32_t domainId) {
    std::lock_guard<std::mutex> hold(SharedGroupLock());
    CDBGroup& group = SharedGroupRecord();
    Refilter(group, SqlFormat("name='system' and domain=%d", domainId));
    return group.IsEOF() ? 0 : group.m_ID.Value();
}

std::int32_t GetAnonymousUserId(std::int32_t domainId) {
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    Refilter(user, SqlFormat("login='anonymous' and domain=%d", domainId));
    return user.IsEOF() ? 0 : user.m_ID.Value();
}

// The shared user lock is held to the end, so a second thread asking for the same missing user
// waits and then finds the new row instead of adding another. A std::mutex cannot be taken twice
// by one thread, so nothing called from here may use GetUserLogin or another function that takes
// this lock.
std::int32_t GetSystemUserId(std::int32_t domainId) {
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& shared = SharedUserRecord();
    const std::string filter = SqlFormat("login='system' and domain=%d", domainId);
    Refilter(shared, filter);
    if (!shared.IsEOF()) return shared.m_ID.Value();

    // Separate objects, as for a new domain: the shared group record has its own lock.
    CDBGroup group;
    group.m_strFilter = SqlFormat("name='system' and domain=%d", domainId);
    group.Open();
    const std::int32_t groupId = group.IsEOF() ? 0 : group.m_ID.Value();
    group.Close();

    CDBUser user;
    user.m_strFilter = filter;
    user.Open();
    user.AddNew();
    user.m_Login = "system";
    user.m_Name = "System";
    user.m_Group = groupId;
    user.m_Domain = domainId;
    user.m_Password = "";
    user.m_MaxUsers = 0;
    user.m_StartDirectory = "/";
    user.m_LastOn = DbNow();
    user.Update();
    user.Requery();
    if (user.IsEOF()) throw CDBException("The system user could not be read back", "HY000");
    const std::int32_t userId = user.m_ID.Value();
    // The directory needs the user's ID, so the user is inserted and read back first and edited
    // afterwards to point at its root.
    const std::int32_t rootId = CreateRootDirectory(domainId, groupId, userId, true);
    user.Edit();
    user.m_RootDirectory = rootId;
    user.Update();
    return userId;
}

bool LoginExists(const std::string& login, std::int32_t domainId) {
    std::lock_guard<std::mutex> hold(SharedUserLock());
    CDBUser& user = SharedUserRecord();
    Refilter(user, SqlFormat("login='%s' and domain=%d", SqlEscape(login).c_str(), domainId));
    return !user.IsEOF();
}

bool EntryExists(std::int32_t parentId, const std::string& name, std::int32_t exceptId) {
    std::lock_guard<std::mutex> hold(LockB());
    CDBPathFind& path = SharedPathRecordB();
    std::string filter = SqlFormat("parent=%d and name='%s'", parentId, SqlEscape(name).c_str());
    if (exceptId != 0) filter += SqlFormat(" and id<>%d", exceptId);
    Refilter(path, filter);
    return !path.IsEOF();
}

// Walks from the entry up to its root, putting each name in front. For a.txt in docs under a root,
// the result grows from "/a.txt" to "/docs/a.txt"; the next row has parent 0 and ends the walk.
// Asked for a root itself, the first pass gives "/" plus its empty name and stops. A parent that
// does not exist also ends the walk, with the path built so far.
std::string GetEntryPath(std::int32_t fileId) {
    std::lock_guard<std::mutex> hold(LockA());
    CDBPathFind& path = SharedPathRecordA();
    Refilter(path, SqlFormat("id=%d", fileId));
    if (path.IsEOF()) return {};
    std::string result;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        result = "/" + path.m_Name.Value() + result;
        // Copied before Refilter, which moves the record to another row.
        const std::int32_t parent = path.m_Parent.Value();
        if (parent == 0) break;
        Refilter(path, SqlFormat("id=%d", parent));
        if (path.IsEOF() || path.m_Parent.Value() == 0) break;  // reached the root, whose name is empty
    }
    return result;
}
