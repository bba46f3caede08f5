#pragma once
// The fixture tree of the directory window's tests, built through the record classes on a
// real database and real folders, and a log of the statements the database runs.
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Domains.h"
#include "db/Lookups.h"
#include "db/RootDirectory.h"
#include "db/TableRecords.h"
#include "tests/db/TestWorld.h"
#include "tests/tree/TempFolder.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Two domains. "Default": groups "empty" (nobody), "staff" (alice, bob, carol and the shared
// directory Projects) and "system" (anonymous, system). alice has pub (with sub, a.txt and
// b.txt) and docs; bob has only the link toPub to alice's pub, which shows sub a second time;
// carol has nothing. "harbour": "crew" with dave, who has logs. Directories map real folders.
struct DirWorld {
    std::int32_t home = 0, harbour = 0;
    std::int32_t empty = 0, staff = 0, homeSystem = 0;
    std::int32_t alice = 0, bob = 0, carol = 0, anonymous = 0, systemUser = 0;
    std::int32_t aliceRoot = 0, bobRoot = 0, carolRoot = 0;
    std::int32_t pub = 0, sub = 0, docs = 0, projects = 0, toPub = 0;
    std::int32_t aTxt = 0, bTxt = 0;
    std::int32_t crew = 0, dave = 0, daveRoot = 0, logs = 0;
};

inline std::int32_t AddDirectoryRow(std::int32_t domain, std::int32_t owner, std::int32_t group, std::int32_t parent,
                                    const std::string& name, const std::string& path, std::int32_t link = 0,
                                    std::int64_t size = 0)
{
    CDBFile file;
    file.Open();
    file.AddNew();
    file.m_Name = name;
    file.m_Parent = parent;
    file.m_Directory = true;
    file.m_Size = size;
    file.m_UserID = owner;
    file.m_GroupID = group;
    file.m_Domain = domain;
    file.m_Link = link;
    file.m_Path = path;
    file.m_Title = "";
    file.m_UserRead = true;
    file.m_UserWrite = true;
    file.m_UserExecute = true;
    file.Update();
    return static_cast<std::int32_t>(file.GetLastInsertedId());
}

inline std::int32_t AddAccount(std::int32_t domain, std::int32_t group, const std::string& login, std::int32_t& root)
{
    const std::int32_t id = AddUser(domain, group, login);
    root = CreateRootDirectory(domain, group, id, true);
    CDBUser user;
    user.m_strFilter = SqlFormat("id=%d", id);
    user.Open();
    user.Edit();
    user.m_RootDirectory = root;
    user.Update();
    return id;
}

inline DirWorld BuildDirWorld(const CTempFolder& folder)
{
    DirWorld w;
    w.home = AddHome("Default");
    CreateDomainRecords(w.home);
    w.harbour = AddHome("harbour");
    CreateDomainRecords(w.harbour);
    w.homeSystem = GetSystemGroupId(w.home);
    w.anonymous = GetAnonymousUserId(w.home);
    w.systemUser = GetSystemUserId(w.home);
    w.staff = AddGroup(w.home, "staff");
    w.empty = AddGroup(w.home, "empty");
    w.alice = AddAccount(w.home, w.staff, "alice", w.aliceRoot);
    w.carol = AddAccount(w.home, w.staff, "carol", w.carolRoot);
    w.bob = AddAccount(w.home, w.staff, "bob", w.bobRoot);
    w.pub = AddDirectoryRow(w.home, w.alice, w.staff, w.aliceRoot, "pub", folder.Folder("pub"));
    w.docs = AddDirectoryRow(w.home, w.alice, w.staff, w.aliceRoot, "docs", folder.Folder("docs"));
    w.sub = AddDirectoryRow(w.home, w.alice, w.staff, w.pub, "sub", folder.Folder("pub/sub"));
    folder.File("pub/a.txt");
    folder.File("pub/b.txt");
    w.aTxt = AddEntry(w.home, w.alice, w.staff, w.pub, "a.txt", false, 6);
    w.bTxt = AddEntry(w.home, w.alice, w.staff, w.pub, "b.txt", false, 6);
    w.toPub = AddDirectoryRow(w.home, w.bob, w.staff, w.bobRoot, "toPub", "", w.pub);
    w.projects = AddDirectoryRow(w.home, w.systemUser, w.staff, 0, "Projects", folder.Folder("projects"), 0, -1);
    w.crew = AddGroup(w.harbour, "crew");
    w.dave = AddAccount(w.harbour, w.crew, "dave", w.daveRoot);
    w.logs = AddDirectoryRow(w.harbour, w.dave, w.crew, w.daveRoot, "logs", folder.Folder("logs"));
    return w;
}

// The SQL of every statement the database runs while it lives.
class CStatementLog {
public:
    CStatementLog()
    {
        Database().Statements().SetObserver([this](const std::string& sql) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_sql.push_back(sql);
        });
    }
    ~CStatementLog() { Database().Statements().SetObserver({}); }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::exchange(m_sql, {});
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_sql;
};
