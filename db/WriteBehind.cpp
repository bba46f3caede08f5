#include "db/WriteBehind.h"

#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct CounterColumn {
    const char* table;
    const char* column;
};

// Indexed by Counter.
constexpr CounterColumn kCounterColumns[] = {
    {"Users", "Downloads"},
    {"Files", "Downloads"},
    {"Users", "Uploads"},
};

constexpr std::size_t kFailuresKept = 16;
// Gathering: a batch that follows the last one within kGatherAfter waits up to kGatherFor,
// until kGatherFull writes are queued, or until someone waits for its writes (an upload's
// final reply). Downloads wait for none, so under load a batch holds a few dozen of them:
// every commit also makes the other connections read their pages again.
constexpr auto kGatherAfter = std::chrono::milliseconds(20);
constexpr auto kGatherFor = std::chrono::milliseconds(10);
constexpr std::uint64_t kGatherFull = 256;
constexpr int kWriterNice = -5;

// Rows per statement. A statement takes its rows padded to one of these sizes with id 0, which
// no row has, so few statement texts are prepared.
constexpr std::size_t kRowsPerStatement[] = {1, 4, 16, 64};

// Adds each row's delta to its counter, one statement for the rows of each delta:
//   UPDATE t SET c = c + ? WHERE ID IN (?, ...)
// Under load nearly every row of a batch has the same delta (a file downloaded once). A CASE
// over the rows' IDs would take every delta in one statement, but costs several times as much
// to compile, and the SQLite driver compiles each statement again on every execution.
void AddToCounters(CConnection& connection, const CDialect& dialect, const CounterColumn& target,
                   const std::vector<std::pair<std::int32_t, int>>& rows)
{
    std::map<int, std::vector<std::int32_t>> byDelta;
    for (const auto& [id, delta] : rows)
        byDelta[delta].push_back(id);
    const std::string id = dialect.QuoteName("ID"), column = dialect.QuoteName(target.column);
    const std::string head = "UPDATE " + dialect.QuoteName(target.table) + " SET " + column + " = " + column +
                             " + CAST(? AS INTEGER) WHERE " + id + " IN (";  // PostgreSQL cannot type a bare one
    for (const auto& [delta, ids] : byDelta) {
        for (std::size_t at = 0; at < ids.size();) {
            const std::size_t left = ids.size() - at;
            std::size_t size = kRowsPerStatement[0];
            for (std::size_t s : kRowsPerStatement)
                if (size < left)
                    size = s;
            const std::size_t used = std::min(left, size);
            std::string sql = head;
            std::vector<DbValue> params{DbValue::OfLong(delta)};
            for (std::size_t k = 0; k < size; ++k) {
                sql += k ? ", ?" : "?";
                params.push_back(DbValue::OfLong(k < used ? ids[at + k] : 0));
            }
            sql += ")";
            connection.Execute(sql, params);
            at += used;
        }
    }
}

}  // namespace

CWriteBehind::CWriteBehind(CDatabase& db) : m_db(db), m_writer([this] { Run(); }) {}

CWriteBehind::~CWriteBehind()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_work.notify_one();
    m_writer.join();
    m_connection.reset();
}

std::uint64_t CWriteBehind::Queued()
{
    ++m_lastQueued;
    // A gathering writer is not woken for each write, only when its batch is full.
    if (m_idle || m_lastQueued - m_lastStored >= kGatherFull)
        m_work.notify_one();
    return m_lastQueued;
}

std::uint64_t CWriteBehind::Bump(Counter counter, std::int32_t id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_counters[{static_cast<int>(counter), id}];
    return Queued();
}

std::uint64_t CWriteBehind::Log(std::int32_t userId, const std::string& clientAddress, int action, std::int32_t fileId,
                                std::int64_t when)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_logs.push_back({userId, clientAddress, action, fileId, when});
    return Queued();
}

void CWriteBehind::WaitFor(std::uint64_t ticket)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_lastStored < ticket) {
        // A gathering writer stops gathering for a waiter.
        ++m_waiters;
        m_work.notify_one();
        // Not in the batch being written (it holds everything queued before it began)? Then in the next.
        const std::uint64_t batch = m_writing && ticket > m_writingLast ? m_batch + 1 : m_batch;
        m_stored[batch % 2].wait(hold, [&] { return m_lastStored >= ticket; });
        --m_waiters;
    }
    for (const Failure& f : m_failures)
        if (ticket >= f.first && ticket <= f.last)
            throw f.error;
}

void CWriteBehind::Run()
{
    // An upload's final reply waits for this thread: on a busy machine it must not queue
    // behind ordinary work. Where the process may not raise a priority it keeps the normal one.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWriterNice);
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_idle = true;
        m_work.wait(hold, [&] { return m_stopping || m_lastQueued != m_lastStored; });
        m_idle = false;
        if (m_lastQueued == m_lastStored)
            return;  // stopping, and nothing left
        // Under load a batch started at once holds one or two transfers, each costing the same
        // statements as a full one. Shortly after the last batch, wait a moment for more.
        if (!m_stopping && std::chrono::steady_clock::now() - m_lastBatchEnd < kGatherAfter)
            m_work.wait_for(hold, kGatherFor,
                            [&] { return m_stopping || m_waiters > 0 || m_lastQueued - m_lastStored >= kGatherFull; });
        std::map<CounterKey, int> counters;
        counters.swap(m_counters);
        std::vector<LogRow> logs;
        logs.swap(m_logs);
        const std::uint64_t first = m_lastStored + 1, last = m_lastQueued;
        m_writing = true;
        m_writingLast = last;
        hold.unlock();
        std::optional<CDBException> failure;
        try {
            Write(counters, logs);
        } catch (const CDBException& e) {
            failure = e;
        } catch (const std::exception& e) {
            // Anything else must not end the writer: its waiters would wait for ever.
            failure = CDBException(e.what(), "HY000");
        }
        if (failure)  // whether or not anyone waits for these writes
            Operator().Tell(failure->Message(), OperatorIcon::Error);
        hold.lock();
        if (failure) {
            m_failures.push_back({first, last, *failure});
            if (m_failures.size() > kFailuresKept)
                m_failures.pop_front();
        }
        m_lastStored = last;
        m_writing = false;
        m_lastBatchEnd = std::chrono::steady_clock::now();
        m_stored[m_batch % 2].notify_all();
        ++m_batch;
    }
}

void CWriteBehind::Write(const std::map<CounterKey, int>& counters, const std::vector<LogRow>& logs)
{
    try {
        try {
            WriteInOne(&counters, &logs);
        } catch (const CDBException&) {
            // The link went since the last batch (a restarted server), and the transaction with
            // it: once more, on a new connection.
            if (!m_connection || !m_connection->broken())
                throw;
            WriteInOne(&counters, &logs);
        }
    } catch (const CDBException&) {
        if (counters.empty() || logs.empty())
            throw;
        // One bad log row must not take the counters with it, nor the other way round.
        std::optional<CDBException> failure;
        try {
            WriteInOne(&counters, nullptr);
        } catch (const CDBException& e) {
            failure = e;
        }
        WriteInOne(nullptr, &logs);
        if (failure)
            throw *failure;
    }
}

void CWriteBehind::WriteInOne(const std::map<CounterKey, int>* counters, const std::vector<LogRow>* logs)
{
    if (!m_connection || m_connection->broken())
        m_connection = m_db.ConnectUnpooled();
    CDatabase::Lease lease(m_db, *m_connection);
    lease->Begin();
    try {
        if (logs && !logs->empty()) {
            CDBLog log(&m_db);
            log.Open();
            for (const LogRow& row : *logs) {
                log.AddNew();
                log.m_ActionID = row.action;
                log.m_UserID = row.userId;
                log.m_TimeStamp = row.when;
                log.m_OtherUserID = 0;
                log.m_FileID = row.fileId;
                log.m_More = "";
                log.m_IP = row.clientAddress;
                log.Update();
            }
        }
        if (counters) {
            // The map is ordered by counter, then row.
            std::vector<std::pair<std::int32_t, int>> rows;
            for (auto it = counters->begin(); it != counters->end();) {
                const int counter = std::get<0>(it->first);
                rows.clear();
                for (; it != counters->end() && std::get<0>(it->first) == counter; ++it)
                    rows.emplace_back(std::get<1>(it->first), it->second);
                AddToCounters(*lease, m_db.dialect(), kCounterColumns[counter], rows);
            }
        }
        lease->Commit();
    } catch (...) {
        lease->Rollback();
        throw;
    }
}

std::uint64_t QueueCounterBump(Counter counter, std::int32_t id)
{
    return Database().WriteBehind().Bump(counter, id);
}

std::uint64_t QueueLog(std::int32_t userId, const std::string& clientAddress, int action, std::int32_t fileId)
{
    if (!LogSwitchOn(action))
        return 0;
    return Database().WriteBehind().Log(userId, clientAddress, action, fileId,
                                        static_cast<std::int64_t>(std::time(nullptr)));
}

void SettleWrites(std::uint64_t ticket)
{
    if (ticket != 0)
        Database().WriteBehind().WaitFor(ticket);
}
