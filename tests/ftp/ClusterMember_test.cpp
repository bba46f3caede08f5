// Two cluster instances in one process, on the throwaway PostgreSQL: joining and its refusals,
// slots counted over both, a request answered by the other instance or by nobody, the heartbeat
// clearing an instance that stopped, forgets that travel through the database and back.
#include "db/ClusterTable.h"
#include "db/Database.h"
#include "db/LookupCache.h"
#include "db/OdbcConnection.h"
#include "db/SchemaCatalogue.h"
#include "ftp/ClusterMember.h"
#include "tests/db/DbTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using ClusterMemberTest = EngineTest;
using ClusterOnPostgres = EngineTest;
using namespace std::chrono_literals;

CClusterMember::Options Named(const std::string& cluster, const std::string& instance)
{
    CClusterMember::Options o;
    o.cluster = cluster;
    o.instance = instance;
    o.heartbeat = 100ms;
    return o;
}

std::string Refusal(const std::function<void()>& join)
{
    try {
        join();
    } catch (const CClusterRefusal& e) {
        return e.what();
    }
    return {};
}

bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

long long Rows(const std::string& sql)
{
    return Database().Retrying([&](CConnection& c) {
        CStatement& st = c.Prepared(sql);
        st.Execute({});
        std::vector<DbValue> row;
        const long long n = st.Fetch({ColumnKind::BigInt}, row) ? row[0].integer : -1;
        st.CloseCursor();
        return n;
    });
}

TEST_P(ClusterMemberTest, JoinsOnPostgresqlOnlyAndUnderANameOfItsOwn)
{
    if (engine() == Engine::SQLite) {
        EXPECT_EQ(Refusal([] { CClusterMember m(Database(), Named("unit", "a")); }),
                  "ClusterName is set, but the database is SQLite: a cluster needs PostgreSQL.");
        return;
    }
    CClusterMember a(Database(), Named("unit", "a"));
    EXPECT_EQ(Refusal([] { CClusterMember again(Database(), Named("unit", "a")); }),
              "InstanceName \"a\" is already in use in cluster \"unit\": every instance needs a name of its own.");
    EXPECT_EQ(Refusal([] { CClusterMember tab(Database(), Named("unit", "a\tb")); }),
              "ClusterName and InstanceName must be printable text of at most 100 characters.");
    // The same name in another cluster is another instance.
    EXPECT_EQ(Refusal([] { CClusterMember other(Database(), Named("elsewhere", "a")); }), "");
}

TEST_P(ClusterOnPostgres, SlotsRequestsHeartbeatAndForgetsAcrossInstances)
{
    auto a = std::make_unique<CClusterMember>(Database(), Named("unit2", "a"));
    CClusterMember b(Database(), Named("unit2", "b"));

    // Ids are the cluster's; one slot of account 5 is held on a, so b cannot take it.
    const std::uint16_t onA = a->AddSession(1, "127.0.0.1");
    const std::uint16_t onB = b.AddSession(1, "127.0.0.2");
    EXPECT_NE(onA, onB);
    EXPECT_TRUE(a->ClaimLogin(onA, 1, 5, 1, "bob", ""));
    EXPECT_FALSE(b.ClaimLogin(onB, 1, 5, 1, "bob", ""));
    EXPECT_TRUE(b.ClaimLogin(onB, 1, 6, 1, "carol", ""));  // another account is not counted
    const auto row = b.Find(onA);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->instance, "a");
    EXPECT_EQ(row->login, "bob");
    EXPECT_EQ(row->peer, "127.0.0.1");
    EXPECT_EQ(row->heartbeat, 100);
    EXPECT_EQ(b.Sessions().size(), 2u);

    // b answers for its own instance: no such session in this process's registry.
    EXPECT_EQ(a->KickElsewhere(*b.Find(onB)), CClusterMember::Outcome::NotThere);
    EXPECT_EQ(a->MessageElsewhere(*b.Find(onB), "hello"), CClusterMember::Outcome::NotThere);
    // Nobody answers for an instance that is not there; the wait is bounded.
    ClusterSession ghost = *row;
    ghost.instance = "ghost";
    ghost.heartbeat = 100;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(a->KickElsewhere(ghost), CClusterMember::Outcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);

    // A write here is forgotten here at once, and once more when the notice comes back from
    // the database (both instances share this process's cache).
    const CatalogueSource& files = *FindSource("Files");
    CLookupCache& cache = Database().Lookups();
    const std::uint64_t before = cache.StampOf(files).table;
    cache.Forget(&files);
    EXPECT_EQ(cache.StampOf(files).table, before + 1);
    EXPECT_TRUE(Within(2s, [&] { return cache.StampOf(files).table >= before + 2; }));

    // An instance that stops beating goes after three of its intervals, and its slot with it;
    // one that leaves takes its rows at once.
    {
        CDatabase::Lease lease(Database());
        lease->Execute("INSERT INTO \"Cluster Instances\" (\"Cluster\", \"Instance\", \"Last Seen\", \"Heartbeat\") "
                       "VALUES ('unit2', 'stopped', clock_timestamp() - interval '1 second', 100)");
        lease->Execute("INSERT INTO \"Cluster Sessions\" (\"Cluster\", \"Connection ID\", \"Instance\", \"User ID\") "
                       "VALUES ('unit2', 9, 'stopped', 7), ('unit2', 10, 'orphan', 7)");
    }
    EXPECT_TRUE(Within(3s, [&] { return b.Sessions().size() == 2; }));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Cluster Instances\" WHERE \"Instance\" = 'stopped'"), 0);
    a.reset();
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Cluster Sessions\" WHERE \"Instance\" = 'a'"), 0);
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Cluster Instances\" WHERE \"Instance\" = 'a'"), 0);
    const std::uint16_t again = b.AddSession(1, "127.0.0.3");
    EXPECT_TRUE(b.ClaimLogin(again, 1, 5, 1, "bob", ""));  // a's slot is free
}

INSTANTIATE_ON_BOTH_ENGINES(ClusterMemberTest);
// A cluster runs on PostgreSQL only.
INSTANTIATE_TEST_SUITE_P(Engines, ClusterOnPostgres, ::testing::Values(Engine::PostgreSQL), EngineCaseName);

}  // namespace
