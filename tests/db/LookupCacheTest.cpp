// Kept lookups on both engines: this process's own writes are seen at once, whichever way they
// are made, and writes to other tables keep them; another program's change within the lifetime;
// a row another program adds at once.
#include "db/LookupCache.h"
#include "db/Database.h"
#include "db/OdbcConnection.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using LookupCacheTest = EngineTest;

// The size of the entry `name` under `parent` through a kept lookup; -1 when there is none.
long long KeptSize(std::int32_t parent, const std::string& name)
{
    CDBFile r;
    r.KeepLookups();
    r.m_strFilter = SqlFormat("parent=%d and name='%s'", parent, SqlEscape(name).c_str());
    r.Open();
    return r.IsEOF() ? -1 : r.m_Size.Value();
}

// A statement from another program: it does not pass through this process's records.
void Elsewhere(const std::string& sql)
{
    std::unique_ptr<CConnection> other = Database().ConnectUnpooled();
    other->Execute(sql);
}

// Opens `r` on the entry `id`, for a write through the record.
void OpenById(CDBFile& r, std::int32_t id)
{
    r.m_strFilter = SqlFormat("id=%d", id);
    r.Open();
}

TEST_P(LookupCacheTest, OwnWritesAreSeenAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(std::int32_t id)> write;
        long long expected;
    };
    const Case cases[] = {
        {"record edit",
         [](std::int32_t id) {
             CDBFile r;
             OpenById(r, id);
             r.Edit();
             r.m_Size = 77;
             r.Update();
         },
         77},
        {"record delete",
         [](std::int32_t id) {
             CDBFile r;
             OpenById(r, id);
             r.Delete();
         },
         -1},
        {"statement update", [](std::int32_t id) { ExecuteSql(SqlFormat("update files set size=88 where id=%d", id)); },
         88},
        {"statement delete", [](std::int32_t id) { ExecuteSql(SqlFormat("delete * from files where id=%d", id)); }, -1},
    };
    TestWorld w = BuildWorld();
    for (const Case& c : cases) {
        const std::string name = std::string("f-") + c.what;
        const std::int32_t id = AddEntry(w.domain, w.alice, w.group, w.docs, name, false, 10);
        ASSERT_EQ(KeptSize(w.docs, name), 10) << c.what;
        c.write(id);
        EXPECT_EQ(KeptSize(w.docs, name), c.expected) << c.what;
    }
}

// An entry of size 10 under docs, its kept lookup primed, then set to 20 by another program:
// a kept lookup shows 10 until the lifetime is over or this process forgets it.
struct ChangedElsewhere {
    std::int32_t id;
    std::chrono::steady_clock::time_point primed;
};

ChangedElsewhere PrimeThenChangeElsewhere(const TestWorld& w, const std::string& name)
{
    const std::int32_t id = AddEntry(w.domain, w.alice, w.group, w.docs, name, false, 10);
    const auto primed = std::chrono::steady_clock::now();
    EXPECT_EQ(KeptSize(w.docs, name), 10);
    Elsewhere("UPDATE \"Files\" SET \"Size\" = 20 WHERE \"ID\" = " + std::to_string(id));
    return {id, primed};
}

TEST_P(LookupCacheTest, AnotherProgramsChangeIsSeenWithinTheLifetime)
{
    TestWorld w = BuildWorld();
    const auto [id, primed] = PrimeThenChangeElsewhere(w, "shared.bin");
    const long long soon = KeptSize(w.docs, "shared.bin");
    // Only a check made within the lifetime can tell a kept row from a fresh one.
    if (std::chrono::steady_clock::now() - primed < kLookupLifetime) {
        EXPECT_EQ(soon, 10) << "the repeated lookup went to the database";
    }
    CDBFile fresh;
    OpenById(fresh, id);
    EXPECT_EQ(fresh.m_Size.Value(), 20) << "a lookup that is not kept reads the database";
    std::this_thread::sleep_for(kLookupLifetime + std::chrono::milliseconds(50));
    EXPECT_EQ(KeptSize(w.docs, "shared.bin"), 20);
}

TEST_P(LookupCacheTest, ARowAnotherProgramAddsIsSeenAtOnce)
{
    TestWorld w = BuildWorld();
    const std::int32_t id = AddEntry(w.domain, w.alice, w.group, w.docs, "template.bin", false, 30);
    ASSERT_EQ(KeptSize(w.docs, "late.bin"), -1);
    Elsewhere("INSERT INTO \"Files\" (\"Name\", \"Parent\", \"Domain\", \"UserID\", \"GroupID\", \"Size\") "
              "SELECT 'late.bin', \"Parent\", \"Domain\", \"UserID\", \"GroupID\", \"Size\" FROM \"Files\" "
              "WHERE \"ID\" = " +
              std::to_string(id));
    EXPECT_EQ(KeptSize(w.docs, "late.bin"), 30);
}

// A record's write to another table keeps the rows (a check within the lifetime shows it); a
// statement, which may write any table, forgets them.
TEST_P(LookupCacheTest, AWriteToAnotherTableKeepsTheRows)
{
    TestWorld w = BuildWorld();
    const auto [id, primed] = PrimeThenChangeElsewhere(w, "steady.bin");
    CDBLog log;
    log.Open();
    log.AddNew();
    log.m_ActionID = 1;
    log.m_UserID = w.alice;
    log.m_TimeStamp = 0;
    log.m_OtherUserID = 0;
    log.m_FileID = id;
    log.m_More = "";
    log.m_IP = "127.0.0.1";
    log.Update();
    const long long afterLog = KeptSize(w.docs, "steady.bin");
    if (std::chrono::steady_clock::now() - primed < kLookupLifetime) {
        EXPECT_EQ(afterLog, 10) << "a log row forgot the kept rows of Files";
    }
    ExecuteSql(SqlFormat("update users set downloads=5 where id=%d", w.alice));
    EXPECT_EQ(KeptSize(w.docs, "steady.bin"), 20) << "a statement must forget every table's rows";
}

// Two record classes of one source, with one filter: each is answered with its own columns.
TEST_P(LookupCacheTest, RecordsOfOneSourceKeepTheirOwnColumns)
{
    TestWorld w = BuildWorld();
    const std::int32_t id = AddEntry(w.domain, w.alice, w.group, w.docs, "both.bin", false, 40);
    const std::string filter = SqlFormat("parent=%d and name='both.bin'", w.docs);
    for (int round = 0; round < 2; ++round) {
        CDBPathFind small;
        small.KeepLookups();
        small.m_strFilter = filter;
        small.Open();
        ASSERT_FALSE(small.IsEOF());
        EXPECT_EQ(small.m_ID.Value(), id);
        EXPECT_EQ(small.m_Parent.Value(), w.docs);
        EXPECT_EQ(small.m_Name.Value(), "both.bin");
        EXPECT_EQ(KeptSize(w.docs, "both.bin"), 40) << "round " << round;
    }
}

INSTANTIATE_ON_BOTH_ENGINES(LookupCacheTest);

}  // namespace
