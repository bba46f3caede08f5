/*
 * Inserts rows through record objects, so tests get real ids and not made-up ones. Each helper
 * opens a record, calls AddNew, fills the fields, calls Update and returns GetLastInsertedId,
 * which has a value for the new row only after Update. BuildWorld runs them parents first, because
 * later rows store the ids of earlier ones.
 */
#pragma once
// A small tree to test against: one domain with a group, two users, a root directory,
// a subdirectory and a file, built through the record classes themselves.

#include "db/TableRecords.h"

#include <cstdint>
#include <string>

struct TestWorld {
    std::int32_t domain = 0;
    std::int32_t group = 0;
    std::int32_t alice = 0;  // user "alice", owns everything below
    std::int32_t bob = 0;
    std::int32_t root = 0;  // alice's root directory
    std::int32_t docs = 0;  // /docs
    std::int32_t file = 0;  // /docs/readme.txt, 5 GiB
};

inline std::int32_t AddHome(const std::string& name, const std::string& ip = {})
{
    CDBHome home;
    home.Open();
    home.AddNew();
    home.m_Name = name;
    // An empty ip leaves m_IP unassigned; no empty string is written to it.
    if (!ip.empty())
        home.m_IP = ip;
    home.Update();
    return static_cast<std::int32_t>(home.GetLastInsertedId());
}

inline std::int32_t AddGroup(std::int32_t domain, const std::string& name)
{
    CDBGroup group;
    group.Open();
    group.AddNew();
    group.m_Name = name;
    group.m_Domain = domain;
    group.Update();
    return static_cast<std::int32_t>(group.GetLastInsertedId());
}

inline std::int32_t AddUser(std::int32_t domain, std::int32_t group, const std::string& login)
{
    CDBUser user;
    user.Open();
    user.AddNew();
    user.m_Login = login;
    user.m_Name = login + " full name";
    user.m_Domain = domain;
    user.m_Group = group;
    user.Update();
    return static_cast<std::int32_t>(user.GetLastInsertedId());
}

inline std::int32_t AddEntry(std::int32_t domain, std::int32_t owner, std::int32_t group, std::int32_t parent,
                             const std::string& name, bool directory, std::int64_t size = 0, std::int32_t link = 0)
{
    CDBFile file;
    file.Open();
    file.AddNew();
    file.m_Name = name;
    file.m_Parent = parent;
    file.m_Directory = directory;
    file.m_Size = size;
    file.m_UserID = owner;
    file.m_GroupID = group;
    file.m_Domain = domain;
    // The default link of 0 is written explicitly, like the other fields set here.
    file.m_Link = link;
    file.m_UserRead = true;
    file.Update();
    return static_cast<std::int32_t>(file.GetLastInsertedId());
}

inline TestWorld BuildWorld()
{
    TestWorld w;
    w.domain = AddHome("Default");
    w.group = AddGroup(w.domain, "staff");
    w.alice = AddUser(w.domain, w.group, "alice");
    w.bob = AddUser(w.domain, w.group, "bob");
    {
        // The root bypasses AddEntry because it carries a title and leaves m_Name and m_UserRead
        // unassigned; its parent is 0, as no row stands above it.
        CDBFile root;
        root.Open();
        root.AddNew();
        root.m_Directory = true;
        root.m_Parent = 0;
        root.m_Title = "Root Directory";
        root.m_UserID = w.alice;
        root.m_GroupID = w.group;
        root.m_Domain = w.domain;
        root.Update();
        w.root = static_cast<std::int32_t>(root.GetLastInsertedId());
    }
    w.docs = AddEntry(w.domain, w.alice, w.group, w.root, "docs", true);
    // 5LL << 30 is 5,368,709,120, beyond 32 bits, so a size cut short on its way to the table
    // would show. The LL suffix keeps the shift itself from overflowing int.
    w.file = AddEntry(w.domain, w.alice, w.group, w.docs, "readme.txt", false, 5LL << 30);
    return w;
}
