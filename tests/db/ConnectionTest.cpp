// Opening the process database, the pool's lending, errors with SQLSTATE, and the schema on
// each engine matching the catalogue the dialect resolves against.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/SchemaCatalogue.h"
#include "db/TableRecords.h"
#include "platform/SettingsStore.h"
#include "tests/db/DbTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using ConnectionTest = EngineTest;

TEST_P(ConnectionTest, FailedOpenGivesTheDriverMessageWithoutThePassword)
{
    // EngineTest::SetUp has already opened the database. It is closed first so that IsDatabaseOpen
    // can show that a failed open leaves nothing open.
    CloseDatabase();
    const std::string secret = "Top'Secret;9";
    const std::string good = CDbTestEnvironment::Get().ConnectString(engine());
    std::vector<std::string> bad = {"DSN=NoSuchDsn;UID=x;PWD=" + secret};
    // Only PostgreSQL gets a wrong password, as the SQLite source is opened with an empty one. The
    // braces keep the semicolon inside the value.
    if (engine() == Engine::PostgreSQL)
        bad.push_back("DSN=BorvaneTestPg;UID=borvane_test;PWD={" + secret + "}");
    for (const std::string& connect : bad) {
        // Twenty characters end before PWD in both strings, so the trace does not print the
        // password itself.
        SCOPED_TRACE(connect.substr(0, 20));
        std::string error;
        EXPECT_FALSE(OpenDatabase(connect, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("Secret"), std::string::npos) << error;
        EXPECT_NE(error.find("SQLSTATE"), std::string::npos) << error;
        EXPECT_FALSE(IsDatabaseOpen());
    }
    std::string error;
    // A good open straight after the failures shows that they left nothing behind that blocks it.
    EXPECT_TRUE(OpenDatabase(good, error)) << error;
    EXPECT_EQ(Database().engine(), engine());
}

TEST_P(ConnectionTest, OpensFromTheSettingsWithTheConnectStringFormat)
{
    CloseDatabase();
    const std::string path = CDbTestEnvironment::Get().Directory() + "/settings-" + EngineName(engine()) + ".ini";
    CSettingsStore store(path);
    // From here on the settings are read from this local store, until the pointer is withdrawn at
    // the end of the test.
    SetSettingsStore(&store);
    const bool pg = engine() == Engine::PostgreSQL;
    store.WriteString("Settings", "Database", pg ? "BorvaneTestPg" : "BorvaneTestSqlite");
    store.WriteString("Settings", "DBLogin", pg ? "borvane_test" : "Admin");
    store.WriteString("Settings", "DBPassword", CDbTestEnvironment::Get().Password(engine()));
    // The password with a semicolon must come out in braces, while an empty one leaves a bare PWD=
    // at the end.
    EXPECT_EQ(BuildConnectString(),
              pg ? "DSN=BorvaneTestPg;UID=borvane_test;PWD={pw;Secret9}" : "DSN=BorvaneTestSqlite;UID=Admin;PWD=");
    std::string error;
    EXPECT_TRUE(OpenDatabaseFromSettings(error)) << error;
    EXPECT_EQ(Database().engine(), engine());
    if (pg) {
        // The wrong password still contains Secret9, so the search below would find it if the
        // error text repeated the connect string.
        store.WriteString("Settings", "DBPassword", "wrong;Secret9");
        EXPECT_FALSE(OpenDatabaseFromSettings(error));
        EXPECT_EQ(error.find("Secret9"), std::string::npos) << error;
    }
    // The pool lends no more connections than the setting allows: the rest of the threads wait.
    store.WriteString("Settings", "DBPassword", CDbTestEnvironment::Get().Password(engine()));
    store.WriteInt("Settings", "DBConnections", 3);
    // The limit of 3 is picked up by opening the database again, not by the write to the store.
    ASSERT_TRUE(OpenDatabaseFromSettings(error)) << error;
    std::atomic<int> holding{0}, most{0};
    std::vector<std::thread> threads;
    // Eight threads compete for three connections, so five have to wait for a lease to end.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            CDatabase::Lease lease(Database());
            const int now = ++holding;
            // Raises the maximum without a lock. If another thread stored first, the exchange
            // fails and reloads seen: with now 3 and seen 2, a 3 stored meanwhile makes seen 3 and
            // ends the loop.
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            // Keeps the lease long enough for the threads to overlap; without the pause they could
            // pass one by one and the maximum might stay below 3.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Lowered while the lease is still held, so the count does not exceed the connections
            // really lent.
            --holding;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(most.load(), 3);
    EXPECT_EQ(Database().OpenConnections(), 3u);
    // The store is a local variable, so its pointer must be withdrawn before the test returns.
    SetSettingsStore(nullptr);
    ASSERT_TRUE(OpenDatabase(CDbTestEnvironment::Get().ConnectString(engine()), error)) << error;
}

TEST_P(ConnectionTest, PoolLendsEachThreadItsOwnConnectionAndNestsWithinOne)
{
    CDatabase& db = Database();
    // Held to the end of the test, so the pool cannot hand this connection to the second thread.
    CDatabase::Lease outer(db);
    {
        CDatabase::Lease inner(db);
        EXPECT_EQ(&*inner, &*outer);  // a thread's nested work shares its connection
    }
    CConnection* other = nullptr;
    // The join makes reading other safe without a lock. Its address is only compared, as the lease
    // behind it has ended by then.
    std::thread([&] {
        CDatabase::Lease lease(db);
        other = &*lease;
    }).join();
    EXPECT_NE(other, &*outer);
    EXPECT_GE(db.OpenConnections(), 2u);
}

TEST_P(ConnectionTest, DriverErrorsCarryMessageAndSqlState)
{
    try {
        // The rows of Site Commands survive the emptying before each test, so ID 1 is already
        // taken.
        ExecuteSql("insert into `site commands` (id, name) values (1, 'again')");
        FAIL() << "duplicate key accepted";
    } catch (const CDBException& e) {
        // sqliteodbc reports constraint failures as HY000 with SQLite's own code 19.
        if (engine() == Engine::PostgreSQL) {
            EXPECT_EQ(e.SqlState(), "23505") << e.what();
        } else {
            EXPECT_EQ(e.SqlState(), "HY000") << e.what();
            EXPECT_EQ(e.NativeError(), 19);
        }
        // The statement names the table in lower case; the error shows the catalogue's spelling,
        // which is what reached the engine.
        EXPECT_NE(e.Message().find("Site Commands"), std::string::npos) << e.Message();
    }
    CDBFile file;
    file.m_strFilter = "nmae='x'";
    try {
        file.Open();
        FAIL() << "misspelt name reached the engine";
    } catch (const CDBException& e) {
        // One SQLSTATE for both engines, because the dialect refuses the name before any engine
        // sees it.
        EXPECT_EQ(e.SqlState(), "42S22");
        EXPECT_NE(e.Message().find("'nmae'"), std::string::npos);
    }
}

TEST_P(ConnectionTest, AStatementOnALostLinkRunsOnceMoreOnANewConnection)
{
    CDatabase& db = Database();
    CDatabase::Lease lease(db);
    // Kept to tell later whether the lease still holds the same connection or has been given a new
    // one.
    CConnection* first = &*lease;
    // An error of the statement itself leaves the connection as it is, and runs once.
    const long long before = ExecuteSql("delete from users where login='nobody'");
    EXPECT_THROW(ExecuteSql("insert into `site commands` (id, name) values (1, 'again')"), CDBException);
    EXPECT_EQ(&*lease, first);
    EXPECT_FALSE(first->broken());
    EXPECT_EQ(before, 0);
    if (engine() != Engine::PostgreSQL)
        return;  // SQLite has no link to lose

    // The server ends this connection's backend, as a restart does.
    CStatement& pid = lease->Prepared("SELECT pg_backend_pid()");
    pid.Execute({});
    std::vector<DbValue> row;
    ASSERT_TRUE(pid.Fetch({ColumnKind::BigInt}, row));
    // The cursor is closed while its connection is still alive, before the backend is ended below.
    pid.CloseCursor();
    // Another thread is needed: a second lease on this thread would share the connection, and the
    // backend would be ending itself.
    std::thread([&] {
        CDatabase::Lease other(db);
        other->Execute("SELECT pg_terminate_backend(" + std::to_string(row[0].integer) + ")");
    }).join();
    // The same count must hold after the recovery, since the new connection takes the place of the
    // lost one instead of joining it.
    const size_t open = db.OpenConnections();
    CDBUser users;
    users.m_strFilter = "login='system'";
    EXPECT_NO_THROW(users.Open());  // the lost link costs no error
    EXPECT_NE(&*lease, first);      // the lease now holds the new connection
    EXPECT_EQ(db.OpenConnections(), open);
    EXPECT_NO_THROW(ExecuteSql("delete from users where login='nobody'"));
}

TEST_P(ConnectionTest, ExecuteSqlReportsRowsChanged)
{
    // Adds IDs 40, 41 and 42. The first delete takes 41 and 42, the second matches nothing and the
    // last finds only 40.
    for (int i = 0; i < 3; ++i)
        ExecuteSql(SqlFormat("insert into tempdirusage (id) values (%d)", 40 + i));
    EXPECT_EQ(ExecuteSql("delete from tempdirusage where id>=41"), 2);
    EXPECT_EQ(ExecuteSql("delete from tempdirusage where id=99"), 0);
    EXPECT_EQ(ExecuteSql("delete from tempdirusage"), 1);
}

// Column names and order of every table and saved query, as the engine reports them.
std::vector<std::string> EngineColumns(Engine engine, const std::string& source)
{
    // The source name is bound as a text parameter and has to match the engine's own spelling. An
    // unknown name gives an empty list, not an error, and then fails the caller's comparison.
    CDatabase::Lease lease(Database());
    std::string sql = engine == Engine::PostgreSQL
                          ? "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND "
                            "table_name = ? ORDER BY ordinal_position"
                          : "SELECT name FROM pragma_table_info(?)";
    CStatement& s = lease->Prepared(sql);
    DbValue name;
    name.kind = ColumnKind::Text;
    name.null = false;
    name.text = source;
    s.Execute({name});
    std::vector<std::string> out;
    std::vector<DbValue> row;
    while (s.Fetch({ColumnKind::Text}, row))
        out.push_back(row[0].text);
    // The statement is a reference obtained from the connection, so its cursor is closed before
    // the lease gives that connection back.
    s.CloseCursor();
    return out;
}

TEST_P(ConnectionTest, SchemaMatchesTheCatalogue)
{
    // Stops at once if the catalogue is empty or has changed size; an empty one would let the loop
    // below pass without checking a thing.
    ASSERT_EQ(Catalogue().size(), 21u);
    for (const CatalogueSource& source : Catalogue()) {
        SCOPED_TRACE(source.name);
        std::vector<std::string> expected;
        for (const CatalogueColumn& c : source.columns)
            expected.push_back(c.physical);
        std::vector<std::string> actual = EngineColumns(engine(), source.name);
        // Saved queries may return more than the server reads, but never less or in another order.
        if (source.isView && actual.size() > expected.size())
            actual.resize(expected.size());
        // Compares order as well as names, so a column moved within its table fails even when none
        // is missing.
        EXPECT_EQ(actual, expected);
    }
}

INSTANTIATE_ON_BOTH_ENGINES(ConnectionTest);

}  // namespace
