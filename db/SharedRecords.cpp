#include "db/SharedRecords.h"

#include "db/DbError.h"

#include <memory>

namespace {

struct Shared {
    CDBPathFind entryPath;
    CDBPathFind entryExists;
    CDBGroup group;
    CDBUser user;
    CDBLog log;
};

std::unique_ptr<Shared> g_shared;
std::mutex g_entryPathLock, g_entryExistsLock, g_groupLock, g_userLock, g_logLock;

Shared& Get()
{
    if (!g_shared)
        throw CDBException("The shared record objects are not open", "HY010");
    return *g_shared;
}

}  // namespace

void OpenSharedRecords()
{
    CloseSharedRecords();
    auto shared = std::make_unique<Shared>();
    shared->entryPath.Open();
    shared->entryExists.Open();
    shared->group.Open();
    shared->user.Open();
    shared->log.Open();
    g_shared = std::move(shared);
}

void CloseSharedRecords()
{
    if (!g_shared)
        return;
    g_shared->entryPath.Close();
    g_shared->entryExists.Close();
    g_shared->group.Close();
    g_shared->user.Close();
    g_shared->log.Close();
    g_shared.reset();
}

bool SharedRecordsOpen()
{
    return g_shared != nullptr;
}

std::mutex& EntryPathLock()
{
    return g_entryPathLock;
}
std::mutex& EntryExistsLock()
{
    return g_entryExistsLock;
}
std::mutex& SharedGroupLock()
{
    return g_groupLock;
}
std::mutex& SharedUserLock()
{
    return g_userLock;
}
std::mutex& LogLock()
{
    return g_logLock;
}

CDBPathFind& SharedEntryPathRecord()
{
    return Get().entryPath;
}
CDBPathFind& SharedEntryExistsRecord()
{
    return Get().entryExists;
}
CDBGroup& SharedGroupRecord()
{
    return Get().group;
}
CDBUser& SharedUserRecord()
{
    return Get().user;
}
CDBLog& SharedLogRecord()
{
    return Get().log;
}
