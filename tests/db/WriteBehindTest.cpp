// The write-behind queue on both engines: bumps of one counter added together across statement
// sizes, log rows in order, the writer waiting out a lock held elsewhere, and a failed batch
// reported to exactly its waiters and to the operator without taking the other kind of write
// with it.
#include "db/WriteBehind.h"
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/OdbcConnection.h"
#include "db/TableRecords.h"
#include "platform/SettingsStore.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/RecordingOperator.h"
#include "tests/db/TempSettings.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Gives each test a fresh TestWorld, 150 extra files under /docs and settings in which download
// logging is switched on.
class WriteBehindTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure())
            return;
        w = BuildWorld();
        // 150 matches the largest row count in the statement size test.
        for (int i = 0; i < 150; ++i)
            files.push_back(AddEntry(w.domain, w.alice, w.group, w.docs, "f" + std::to_string(i), false));
        settings = std::make_unique<CTempSettings>();
        settings->Store().WriteInt("Settings", "LogDOWNLOAD", 1);
        // The CTempSettings constructor already loaded the switches, but from a store without this
        // value, so they must be loaded again after the write.
        LoadLogSwitches();
    }
    void TearDown() override
    {
        // Destroying the settings detaches the store and reloads the switches, so the next test
        // does not inherit download logging.
        settings.reset();
        EngineTest::TearDown();
    }

    // Reads one counter directly from the table, so queued but unstored bumps do not show in it.
    // Returns -1 when no row has the id, a value that no test expects.
    static long long Counter(const char* table, const char* column, std::int32_t id)
    {
        CDatabase::Lease lease(Database());
        CStatement& s = lease->Prepared(std::string("SELECT \"") + column + "\" FROM \"" + table +
                                        "\" WHERE \"ID\" = " + std::to_string(id));
        s.Execute({});
        std::vector<DbValue> row;
        long long v = s.Fetch({ColumnKind::BigInt}, row) ? row[0].integer : -1;
        // The cursor is closed before the lease ends, so the prepared statement is not left open
        // on a connection that others will use.
        s.CloseCursor();
        return v;
    }

    // Renaming the table away makes log inserts fail while the counter tables stay usable; the
    // second call, with the names swapped, undoes it.
    static void RenameLog(const char* from, const char* to)
    {
        CDatabase::Lease lease(Database());
        lease->Execute(std::string("ALTER TABLE \"") + from + "\" RENAME TO \"" + to + "\"");
    }

    // A second connection holding the write lock on the counters' tables until Release.
    class Blocker {
    public:
        // The connection is outside the pool, so its open transaction cannot be handed to the
        // writer or to Counter.
        explicit Blocker(Engine engine) : m_connection(Database().ConnectUnpooled())
        {
            // BEGIN IMMEDIATE takes SQLite's single write lock for the whole database. On
            // PostgreSQL, EXCLUSIVE mode stops writers to the two tables but still admits plain
            // SELECTs, which Counter needs while the lock is held.
            if (engine == Engine::SQLite) {
                m_connection->Execute("BEGIN IMMEDIATE");
            } else {
                m_connection->Begin();
                m_connection->Execute("LOCK TABLE \"Files\", \"Users\" IN EXCLUSIVE MODE");
            }
            m_engine = engine;
        }
        // Ends the transaction the way it was begun: raw COMMIT after raw BEGIN, Commit after
        // Begin. Locks last until then, so a test must call this before it settles writes that
        // need them.
        void Release()
        {
            if (m_engine == Engine::SQLite)
                m_connection->Execute("COMMIT");
            else
                m_connection->Commit();
        }

    private:
        std::unique_ptr<CConnection> m_connection;
        Engine m_engine = Engine::SQLite;
    };

    TestWorld w;
    std::vector<std::int32_t> files;
    std::unique_ptr<CTempSettings> settings;
};

TEST_P(WriteBehindTest, BumpsQueuedTogetherAddUpAcrossStatementSizes)
{
    // While another connection holds the lock, everything queued lands in one later batch:
    // rows in counts that fill, straddle and pad the statement sizes.
    for (std::size_t distinct : {1u, 3u, 5u, 16u, 17u, 64u, 65u, 150u}) {
        std::vector<long long> before;
        for (std::size_t i = 0; i < distinct; ++i)
            before.push_back(Counter("Files", "Downloads", files[i]));
        const long long userBefore = Counter("Users", "Downloads", w.alice);
        auto blocker = std::make_unique<Blocker>(engine());
        std::uint64_t last = 0;
        int userBumps = 0;
        // File i gets i % 3 + 1 bumps, so neighbouring rows need different increments. With 5
        // files that is 1+2+3+1+2 = 9 bumps, and alice's own counter gets 9 as well.
        for (std::size_t i = 0; i < distinct; ++i)
            for (std::size_t k = 0; k <= i % 3; ++k) {
                last = QueueCounterBump(Counter::FileDownloads, files[i]);
                QueueCounterBump(Counter::UserDownloads, w.alice);
                ++userBumps;
            }
        // Gives the writer time to run into the lock, so the next check tests the lock and not
        // merely a slow writer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Counter("Files", "Downloads", files[0]), before[0]) << "stored through the lock?";
        blocker->Release();
        // Counting on from last works because this thread alone queues here, so the tickets follow
        // one another.
        SettleWrites(last + 1);  // the user bump queued after the last file bump
        for (std::size_t i = 0; i < distinct; ++i)
            EXPECT_EQ(Counter("Files", "Downloads", files[i]), before[i] + static_cast<long long>(i % 3) + 1)
                << distinct << " rows, row " << i;
        EXPECT_EQ(Counter("Users", "Downloads", w.alice), userBefore + userBumps) << distinct << " rows";
        // Bob is never bumped, so an update that hits the wrong user row shows here.
        EXPECT_EQ(Counter("Users", "Downloads", w.bob), 0);
    }
}

TEST_P(WriteBehindTest, ThreadsBumpingAtOnceLoseNothing)
{
    constexpr int kThreads = 12, kBumps = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBumps; ++i) {
                // Over 300 steps each thread hits each of the ten files 30 times, and t * 7 shifts
                // the starting point, so threads keep meeting on the same rows.
                std::uint64_t ticket = QueueCounterBump(Counter::FileDownloads, files[(t * 7 + i) % 10]);
                // Odd t goes to alice: 6 of the 12 threads, so 6 * 300 = 1800 uploads for her and
                // the same for bob.
                QueueCounterBump(Counter::UserUploads, t % 2 ? w.alice : w.bob);
                if (i % 50 == 0)
                    SettleWrites(ticket);  // waiting while others queue
            }
            // Each thread settles its last ticket before it ends, so the totals read after the
            // joins include its earlier bumps.
            SettleWrites(QueueCounterBump(Counter::UserDownloads, w.alice));
        });
    for (auto& t : threads)
        t.join();
    long long fileTotal = 0;
    for (int i = 0; i < 10; ++i)
        fileTotal += Counter("Files", "Downloads", files[i]);
    EXPECT_EQ(fileTotal, kThreads * kBumps);
    EXPECT_EQ(Counter("Users", "Uploads", w.alice) + Counter("Users", "Uploads", w.bob), kThreads * kBumps);
    EXPECT_EQ(Counter("Users", "Uploads", w.alice), kThreads / 2 * kBumps);
    EXPECT_EQ(Counter("Users", "Downloads", w.alice), kThreads);
}

TEST_P(WriteBehindTest, LogRowsLandInOrderWithTheirColumns)
{
    std::uint64_t last = 0;
    for (int i = 1; i <= 5; ++i)
        last = QueueLog(w.alice, "10.0.0." + std::to_string(i), LogDOWNLOAD, files[i]);
    // SetUp switches on LogDOWNLOAD alone, so an upload yields ticket 0 and adds no sixth row,
    // which the final IsEOF confirms.
    EXPECT_EQ(QueueLog(w.alice, "10.0.0.9", LogUPLOAD, files[0]), 0u) << "switched off: nothing queued";
    SettleWrites(last);
    CDBLog log;
    log.m_strFilter = "id>0";
    // Sorting by ID gives the order of insertion; the address and file differ per row, so swapped
    // rows would be noticed.
    log.m_strSort = "ID";
    log.Open();
    for (int i = 1; i <= 5; ++i, log.MoveNext()) {
        ASSERT_FALSE(log.IsEOF()) << i;
        EXPECT_EQ(log.m_ActionID, LogDOWNLOAD);
        EXPECT_EQ(log.m_UserID, w.alice);
        EXPECT_EQ(log.m_OtherUserID, 0);
        EXPECT_EQ(log.m_FileID, files[i]);
        EXPECT_EQ(log.m_IP.Value(), "10.0.0." + std::to_string(i));
        // Five seconds of slack covers the delay between queueing a row and reading it back.
        EXPECT_LE(std::abs(log.m_TimeStamp.Value() - static_cast<std::int64_t>(std::time(nullptr))), 5);
    }
    EXPECT_TRUE(log.IsEOF());
}

TEST_P(WriteBehindTest, AFailedBatchIsReportedToItsWaitersAndSparesTheCounters)
{
    const long long before = Counter("Files", "Downloads", files[0]);
    // The rename comes before the blocker, since on SQLite it needs the very write lock the
    // blocker holds.
    RenameLog("Log", "Log_away");
    auto blocker = std::make_unique<Blocker>(engine());
    // The writer takes this one alone and waits for the lock; the next two queue up behind it
    // and form one batch.
    const std::uint64_t pilot = QueueCounterBump(Counter::FileDownloads, files[1]);
    // Without this pause the pilot could share a batch with the log row and be reported as failed
    // too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint64_t logged = QueueLog(w.alice, "127.0.0.1", LogDOWNLOAD, files[0]);
    const std::uint64_t bumped = QueueCounterBump(Counter::FileDownloads, files[0]);
    blocker->Release();
    EXPECT_NO_THROW(SettleWrites(pilot));
    EXPECT_THROW(SettleWrites(logged), CDBException);
    EXPECT_THROW(SettleWrites(bumped), CDBException);  // same batch
    // The counter of that batch is stored all the same.
    EXPECT_EQ(Counter("Files", "Downloads", files[0]), before + 1);

    // With the table back, later writes must succeed, so one failed batch does not stop the queue.
    // The count ends at before + 2: the bump from the failed batch was stored once, neither lost
    // nor repeated.
    RenameLog("Log_away", "Log");
    const std::uint64_t later = QueueCounterBump(Counter::FileDownloads, files[0]);
    EXPECT_NO_THROW(SettleWrites(later));
    EXPECT_EQ(Counter("Files", "Downloads", files[0]), before + 2);
    EXPECT_NO_THROW(SettleWrites(QueueLog(w.alice, "127.0.0.1", LogDOWNLOAD, files[0])));
}

TEST_P(WriteBehindTest, AFailedWriteNobodyWaitsForReachesTheOperator)
{
    CRecordingOperator op;
    SetOperator(&op);
    RenameLog("Log", "Log_away");
    QueueLog(w.alice, "127.0.0.1", LogDOWNLOAD, files[0]);
    // Polls for at most 500 * 10 ms = 5 seconds, because the report comes from the writer's side
    // with no ticket to wait on.
    for (int i = 0; i < 500 && op.Told().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Takes a copy, then restores the table and detaches the operator before asserting: a failed
    // ASSERT returns at once, and op is a local that must not stay registered.
    const auto told = op.Told();
    RenameLog("Log_away", "Log");
    SetOperator(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].second, OperatorIcon::Error);
    EXPECT_NE(told[0].first.find("Log"), std::string::npos) << told[0].first;
}

INSTANTIATE_ON_BOTH_ENGINES(WriteBehindTest);

}  // namespace
