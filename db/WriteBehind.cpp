#include "db/WriteBehind.h"

#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/TableRecords.h"

#include <ctime>

namespace {

struct CounterColumn {
    const char* table;
    const char* column;
};

// Indexed by Counter.
constexpr CounterColumn kCounterColumns[] = {
    {"users", "downloads"},
    {"files", "downloads"},
    {"users", "uploads"},
};

constexpr std::size_t kFailuresKept = 16;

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
    m_work.notify_one();
    return m_lastQueued;
}

std::uint64_t CWriteBehind::Bump(Counter counter, std::int32_t id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_counters[{static_cast<int>(counter), id}];
    return Queued();
}

std::uint64_t CWriteBehind::Log(std::int32_t userId, const std::string& clientAddress, int action,
                                std::int32_t fileId, std::int64_t when)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_logs.push_back({userId, clientAddress, action, fileId, when});
    return Queued();
}

void CWriteBehind::WaitFor(std::uint64_t ticket)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_stored.wait(hold, [&] { return m_lastStored >= ticket; });
    for (const Failure& f : m_failures)
        if (ticket >= f.first && ticket <= f.last)
            throw f.error;
}

void CWriteBehind::Run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_work.wait(hold, [&] { return m_stopping || m_lastQueued != m_lastStored; });
        if (m_lastQueued == m_lastStored)
            return;  // stopping, and nothing left
        std::map<CounterKey, int> counters;
        counters.swap(m_counters);
        std::vector<LogRow> logs;
        logs.swap(m_logs);
        const std::uint64_t first = m_lastStored + 1, last = m_lastQueued;
        hold.unlock();
        std::optional<CDBException> failure;
        try {
            Write(counters, logs);
        } catch (const CDBException& e) {
            failure = e;
        }
        hold.lock();
        if (failure) {
            m_failures.push_back({first, last, *failure});
            if (m_failures.size() > kFailuresKept)
                m_failures.pop_front();
        }
        m_lastStored = last;
        m_stored.notify_all();
    }
}

void CWriteBehind::Write(const std::map<CounterKey, int>& counters, const std::vector<LogRow>& logs)
{
    if (!m_connection || m_connection->broken())
        m_connection = m_db.ConnectUnpooled();
    CDatabase::Lease lease(m_db, *m_connection);
    lease->Begin();
    try {
        if (!logs.empty()) {
            CDBLog log(&m_db);
            log.Open();
            for (const LogRow& row : logs) {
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
        for (const auto& [key, delta] : counters) {
            const CounterColumn& c = kCounterColumns[std::get<0>(key)];
            m_db.ExecuteSql(SqlFormat("update %s set %s=%s+%d where id=%d", c.table, c.column, c.column, delta,
                                      std::get<1>(key)));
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
    return Database().WriteBehind().Log(userId, clientAddress, action, fileId, static_cast<std::int64_t>(std::time(nullptr)));
}

void SettleWrites(std::uint64_t ticket)
{
    if (ticket != 0)
        Database().WriteBehind().WaitFor(ticket);
}
