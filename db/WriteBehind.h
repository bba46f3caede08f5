#pragma once
// Counter bumps and log rows that sessions write by the thousand per second. One writer thread
// puts everything queued since its last turn into one transaction, adding the bumps of one
// counter together. On SQLite every write transaction takes the one write lock, and writers
// that find it taken sleep in the busy handler: one transaction per statement there caps the
// whole server at a few thousand transfers a second, however many cores it has.
//
// A caller that must not answer before its writes are stored waits for its ticket. The
// operator is told of every failed batch, whether or not anyone waits for it.

#include "db/DbError.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

class CConnection;
class CDatabase;

// The counters sessions bump, one row of the table each.
enum class Counter { UserDownloads, FileDownloads, UserUploads };

class CWriteBehind {
public:
    explicit CWriteBehind(CDatabase& db);
    // Writes what is still queued, then stops the writer.
    ~CWriteBehind();
    CWriteBehind(const CWriteBehind&) = delete;
    CWriteBehind& operator=(const CWriteBehind&) = delete;

    // Each returns the ticket that covers it.
    std::uint64_t Bump(Counter counter, std::int32_t id);
    std::uint64_t Log(std::int32_t userId, const std::string& clientAddress, int action, std::int32_t fileId,
                      std::int64_t when);

    // Blocks until everything up to `ticket` is committed; throws the error of the transaction
    // that held it, if it failed.
    void WaitFor(std::uint64_t ticket);

private:
    struct LogRow {
        std::int32_t userId;
        std::string clientAddress;
        int action;
        std::int32_t fileId;
        std::int64_t when;
    };
    struct Failure {
        std::uint64_t first, last;
        CDBException error;
    };
    using CounterKey = std::tuple<int, std::int32_t>;  // Counter, row id

    std::uint64_t Queued();  // caller holds m_lock
    void Run();
    void Write(const std::map<CounterKey, int>& counters, const std::vector<LogRow>& logs);
    void WriteInOne(const std::map<CounterKey, int>* counters, const std::vector<LogRow>* logs);

    CDatabase& m_db;
    // Its own connection: sessions wait for the writer while holding pool connections.
    std::unique_ptr<CConnection> m_connection;
    std::mutex m_lock;
    std::condition_variable m_work;
    // Batch n's waiters wait on m_stored[n % 2]: a batch wakes only its own waiters, not also
    // those whose writes are queued for the next one.
    std::condition_variable m_stored[2];
    std::uint64_t m_batch = 0;  // number of the batch being written, or of the next
    bool m_writing = false;
    std::uint64_t m_writingLast = 0;  // the last ticket of the batch being written
    std::map<CounterKey, int> m_counters;
    std::vector<LogRow> m_logs;
    std::uint64_t m_lastQueued = 0;
    std::uint64_t m_lastStored = 0;
    std::deque<Failure> m_failures;  // the newest few
    bool m_stopping = false;
    bool m_idle = false;  // the writer waits for work, not gathering it
    int m_waiters = 0;    // in WaitFor
    std::chrono::steady_clock::time_point m_lastBatchEnd;
    std::thread m_writer;
};

// The process database's queue (see Database()).
std::uint64_t QueueCounterBump(Counter counter, std::int32_t id);
// A log row of `action` stamped now, when the action's switch is on; 0 when it is off.
std::uint64_t QueueLog(std::int32_t userId, const std::string& clientAddress, int action, std::int32_t fileId);
// Waits for `ticket` of the process database's queue; 0 waits for nothing.
void SettleWrites(std::uint64_t ticket);
