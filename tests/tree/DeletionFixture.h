/*
 * Builds the database rows that the deletion tests start from and counts what is left afterwards.
 * BuildDomain makes a domain with its standard records and one ordinary user, and returns the ids
 * in a DomainWorld, which the tests use in filters and calls. The fixture connects the deletion
 * procedures to an operator and prompts whose answers a test sets before the call.
 */
#pragma once
// The deletion procedures on a real database, with a scripted operator and scripted prompts.
#include "db/Dialect.h"
#include "db/Domains.h"
#include "db/Lookups.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"
#include "tests/tree/ScriptedDeletionPrompts.h"
#include "tests/tree/ScriptedOperator.h"
#include "tree/DeletionCascades.h"

#include <cstdint>
#include <string>

// An empty filter counts the whole table.
template <class R>
long CountRows(const std::string& filter)
{
    R r;
    r.m_strFilter = filter;
    r.Open();
    return r.GetRecordCount();
}

inline bool FileRowExists(std::int32_t id)
{
    return CountRows<CDBFile>(SqlFormat("id=%d", id)) == 1;
}

// A domain as the server makes one (the "system" group, the "system" and "anonymous" users
// with their roots), and a user "alice" of group "staff" with /docs/readme.txt.
struct DomainWorld {
    std::int32_t domain = 0;
    std::int32_t systemGroup = 0;
    std::int32_t staff = 0;
    std::int32_t systemUser = 0;
    std::int32_t anonymous = 0;
    std::int32_t alice = 0;
    std::int32_t aliceRoot = 0;
    std::int32_t docs = 0;
    std::int32_t readme = 0;
};

// Root directories have parent 0 and a fixed title. The new id can be read only after Update has
// inserted the row.
inline std::int32_t AddRoot(std::int32_t domain, std::int32_t owner, std::int32_t group)
{
    CDBFile root;
    root.Open();
    root.AddNew();
    root.m_Directory = true;
    root.m_Parent = 0;
    root.m_Title = "Root Directory";
    root.m_UserID = owner;
    root.m_GroupID = group;
    root.m_Domain = domain;
    root.Update();
    return static_cast<std::int32_t>(root.GetLastInsertedId());
}

inline DomainWorld BuildDomain(const std::string& name)
{
    DomainWorld w;
    w.domain = AddHome(name);
    // Has to come before the three lookups below, which find the records made here.
    CreateDomainRecords(w.domain);
    w.systemGroup = GetSystemGroupId(w.domain);
    w.systemUser = GetSystemUserId(w.domain);
    w.anonymous = GetAnonymousUserId(w.domain);
    w.staff = AddGroup(w.domain, "staff");
    w.alice = AddUser(w.domain, w.staff, "alice");
    w.aliceRoot = AddRoot(w.domain, w.alice, w.staff);
    w.docs = AddEntry(w.domain, w.alice, w.staff, w.aliceRoot, "docs", true);
    w.readme = AddEntry(w.domain, w.alice, w.staff, w.docs, "readme.txt", false, 10);
    return w;
}

class DeletionTest : public EngineTest {
protected:
    CScriptedOperator op;
    CScriptedDeletionPrompts prompts;
    // Declared last, because members are initialised in this order and the procedures take both
    // scripted objects.
    CDeletionCascades cascades{op, prompts};
};
