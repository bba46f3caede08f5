// Sixteen threads mixing lookups, inserts and updates on the one process database for a
// bounded time: no errors, every thread reads back its own new IDs, and the rows add up.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/SharedRecords.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using ConcurrencyTest = EngineTest;

constexpr int kThreads = 16;
constexpr auto kRunTime = std::chrono::milliseconds(1500);
constexpr int kMaxRoundsPerThread = 5000;  // the bound if the clock misbehaves

TEST_P(ConcurrencyTest, SixteenThreadsMixingLookupsInsertsAndUpdates)
{
    TestWorld w = BuildWorld();
    // The threads only count what goes wrong; the expectations run after the joins, when the
    // totals no longer move.
    std::atomic<long> inserts{0}, updates{0}, logs{0}, errors{0}, wrongIds{0};
    std::mutex firstErrorLock;
    std::string firstError;
    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kMaxRoundsPerThread && std::chrono::steady_clock::now() < deadline; ++round) {
                try {
                    // Thread 3 in round 17 makes "t3-17". No other thread or round builds that
                    // name, so the filter below can match just the row added here.
                    const std::string name = "t" + std::to_string(t) + "-" + std::to_string(round);
                    const std::int32_t id = AddEntry(w.domain, w.alice, w.group, w.docs, name, false, round);
                    ++inserts;
                    CDBFile mine;
                    mine.m_strFilter = SqlFormat("parent=%d and name='%s'", w.docs, name.c_str());
                    mine.Open();
                    // IsEOF is tested first, because m_ID means nothing when no row was found.
                    if (mine.IsEOF() || mine.m_ID != id)
                        ++wrongIds;
                    if (!EntryExists(w.docs, name) || GetEntryPath(id) != "/docs/" + name)
                        ++wrongIds;
                    if (GetUserLogin(w.alice) != "alice" || GetGroupName(w.group) != "staff")
                        ++wrongIds;
                    // All threads raise the same row, and the addition is done inside the
                    // statement. Reading the value and writing it back from here would let two
                    // threads store the same number.
                    ExecuteSql(SqlFormat("update files set downloads=downloads+1 where id=%d", w.file));
                    ++updates;
                    // Rounds 0, 4, 8 and so on write a log row, so each thread that completes its
                    // first round leaves at least one.
                    if (round % 4 == 0) {
                        WithLogRecord([&](CDBLog& log) {
                            log.AddNew();
                            log.m_UserID = w.alice;
                            log.m_ActionID = 2;
                            log.m_FileID = id;
                            log.m_TimeStamp = DbNow();
                            log.Update();
                        });
                        ++logs;
                    }
                } catch (const std::exception& e) {
                    // An exception ends the round but not the thread. Steps counted before it stay
                    // counted, and the first text is kept for the failure message below.
                    ++errors;
                    std::lock_guard<std::mutex> hold(firstErrorLock);
                    if (firstError.empty())
                        firstError = e.what();
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(errors.load(), 0) << firstError;
    EXPECT_EQ(wrongIds.load(), 0);
    EXPECT_GT(inserts.load(), kThreads);  // every thread got through more than one round
    CDBFile file;
    file.m_strFilter = SqlFormat("parent=%d", w.docs);
    file.Open();
    EXPECT_EQ(file.GetRecordCount(), inserts.load() + 1);  // plus readme.txt
    // The same record object is pointed at another row: the new filter takes effect with Requery.
    file.m_strFilter = SqlFormat("id=%d", w.file);
    file.Requery();
    // Equal only if no increment was lost between threads.
    EXPECT_EQ(file.m_Downloads, updates.load());
    CDBLog log;
    log.m_strFilter = "actionid=2";
    log.Open();
    EXPECT_EQ(log.GetRecordCount(), logs.load());
    // Sixteen threads at once must not have pushed the pool past its default limit.
    EXPECT_LE(Database().OpenConnections(), kDefaultConnections);
}

INSTANTIATE_ON_BOTH_ENGINES(ConcurrencyTest);

}  // namespace
