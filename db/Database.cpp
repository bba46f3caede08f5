/*
 * Shares a bounded set of ODBC connections among threads and runs SQL on them. A Lease takes a
 * connection through Acquire and gives it back through Release; t_held records it per thread, so a
 * nested lease or Current finds the same one again. m_all owns the pool's connections and m_idle
 * points to those free for lending, both under m_lock, while m_returned wakes threads waiting for
 * one. The free functions at the end open, close and reach the process's one database.
 */
#include "db/Database.h"

#include "db/DbError.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Per-thread record of the connections this thread holds, with a nesting count each.
struct Held {
    CDatabase* db;
    CConnection* connection;
    int depth;
    bool own;  // outside the pool: never returned to it
};
thread_local std::vector<Held> t_held;

std::unique_ptr<CDatabase> g_database;
std::mutex g_databaseLock;

void ConfigureSqliteOnce()
{
    // Without this SQLite takes one global lock per allocation and reads stop scaling with threads.
    static std::once_flag once;
    // SQLite takes these settings only before it is initialised, so this must run ahead of the
    // first connection.
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        // Lookaside slabs are ~120 KB per connection and bought nothing measurable here.
        sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    });
}

}  // namespace

CDatabase::CDatabase(std::string connectString, size_t maxConnections)
    : m_connectString(std::move(connectString)), m_max(std::max<size_t>(1, maxConnections))
{
    ConfigureSqliteOnce();
    if (!m_env.Valid())
        throw CDBException("Unable to allocate the ODBC environment", "HY001");
    // Opened at once, so that a wrong connect string fails here, and because the engine it reports
    // picks the dialect.
    auto first = std::make_unique<CConnection>(m_env.get(), m_connectString);
    first->Watch(&m_statements);
    m_dialect = CDialect(first->engine());
    m_idle.push_back(first.get());
    m_all.push_back(std::move(first));
}

CDatabase::~CDatabase()
{
    // The writer was given a reference to this database, so it goes while the connections still
    // exist.
    m_writeBehind.reset();
    m_idle.clear();
    m_all.clear();
}

CWriteBehind& CDatabase::WriteBehind()
{
    std::call_once(m_writeBehindStarted, [this] { m_writeBehind = std::make_unique<CWriteBehind>(*this); });
    return *m_writeBehind;
}

size_t CDatabase::OpenConnections() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_all.size();
}

CConnection* CDatabase::Acquire()
{
    // A nested request only raises the depth, so a thread does not wait for a connection it holds
    // itself, even with a pool of one.
    for (Held& h : t_held)
        if (h.db == this) {
            ++h.depth;
            return h.connection;
        }
    CConnection* connection = nullptr;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            if (!m_idle.empty()) {
                connection = m_idle.back();
                m_idle.pop_back();
                break;
            }
            if (m_all.size() < m_max) {
                m_all.push_back(nullptr);  // reserve the slot; connect outside the lock
                break;
            }
            m_returned.wait(hold);
        }
    }
    if (!connection) {
        std::unique_ptr<CConnection> fresh;
        try {
            fresh = std::make_unique<CConnection>(m_env.get(), m_connectString);
            fresh->Watch(&m_statements);
        } catch (...) {
            // The reserved slot is given up and a waiter woken, since there is room to connect
            // again. Without this the pool would stay one place smaller.
            std::lock_guard<std::mutex> hold(m_lock);
            m_all.erase(std::find(m_all.begin(), m_all.end(), nullptr));
            m_returned.notify_one();
            throw;
        }
        connection = fresh.get();
        std::lock_guard<std::mutex> hold(m_lock);
        *std::find(m_all.begin(), m_all.end(), nullptr) = std::move(fresh);
    }
    t_held.push_back({this, connection, 1, false});
    return connection;
}

CConnection* CDatabase::Adopt(CConnection& own)
{
    // One entry per database and thread is the rule that the lookups in Current, Renew and Release
    // rest on.
    for (const Held& h : t_held)
        if (h.db == this)
            throw CDBException("The thread already holds a connection", "HY010");
    t_held.push_back({this, &own, 1, true});
    return &own;
}

std::unique_ptr<CConnection> CDatabase::ConnectUnpooled()
{
    auto own = std::make_unique<CConnection>(m_env.get(), m_connectString);
    own->Watch(&m_statements);
    return own;
}

CConnection* CDatabase::Current() const
{
    for (const Held& h : t_held)
        if (h.db == this)
            return h.connection;
    throw CDBException("The thread holds no connection", "HY010");
}

bool CDatabase::Renew()
{
    auto it = std::find_if(t_held.begin(), t_held.end(), [&](const Held& h) { return h.db == this; });
    // Only a broken pool connection outside a transaction is replaced. Inside one, the earlier
    // statements were lost with the link, and a new connection would run just the rest.
    if (it == t_held.end() || it->own || !it->connection->broken() || it->connection->inTransaction())
        return false;
    // Connect first: when that fails too, its error is the one to report, and the broken
    // connection still goes when the lease ends.
    auto fresh = std::make_unique<CConnection>(m_env.get(), m_connectString);
    // Declared outside the locked block, so that the old connection is closed after m_lock is
    // released.
    std::unique_ptr<CConnection> dropped;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto owner = std::find_if(m_all.begin(), m_all.end(), [&](auto& c) { return c.get() == it->connection; });
        if (owner != m_all.end()) {
            dropped = std::move(*owner);
            *owner = std::move(fresh);
            it->connection = owner->get();
        } else {
            it->connection = fresh.get();
            m_all.push_back(std::move(fresh));
        }
    }
    return true;
}

void CDatabase::Release()
{
    auto it = std::find_if(t_held.begin(), t_held.end(), [&](const Held& h) { return h.db == this; });
    // Only the outermost release gives the connection back: with two nested leases the depth goes
    // from 2 to 1 and stops here, then from 1 to 0 and goes on.
    if (it == t_held.end() || --it->depth > 0)
        return;
    const bool own = it->own;
    CConnection* connection = it->connection;
    t_held.erase(it);
    if (own)
        return;
    std::unique_ptr<CConnection> dropped;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A broken connection leaves the pool and makes room for a new one. Either way one waiter
        // is woken below, to find an idle connection or space to connect.
        if (connection->broken()) {
            auto owner = std::find_if(m_all.begin(), m_all.end(), [&](auto& c) { return c.get() == connection; });
            dropped = std::move(*owner);
            m_all.erase(owner);
        } else {
            m_idle.push_back(connection);
        }
    }
    m_returned.notify_one();
}

CDatabase::Lease::Lease(CDatabase& db) : m_db(db)
{
    db.Acquire();
}
CDatabase::Lease::Lease(CDatabase& db, CConnection& own) : m_db(db)
{
    db.Adopt(own);
}
CDatabase::Lease::~Lease()
{
    m_db.Release();
}

long long CDatabase::ExecuteSql(const std::string& statement)
{
    std::string shape, sql;
    std::vector<SqlParam> values;
    const bool shaped = ShapeOf(statement, shape, values);
    if (shaped) {
        std::lock_guard<std::mutex> hold(m_shapeLock);
        // The SQL may stem from an earlier statement of the same shape while the values are this
        // one's, so ShapeOf must list them in the order of the SQL's parameters.
        auto found = m_statementByShape.find(shape);
        if (found != m_statementByShape.end())
            sql = found->second;
    }
    if (sql.empty()) {
        TranslatedSql t = m_dialect.Statement(statement, true);
        sql = t.sql;
        values = std::move(t.params);
        std::lock_guard<std::mutex> hold(m_shapeLock);
        // Emptied whole at 256 shapes, which bounds it without a record of use. Two threads may
        // translate the same shape at once; emplace keeps the first.
        if (m_statementByShape.size() >= 256)
            m_statementByShape.clear();
        if (shaped)
            m_statementByShape.emplace(shape, sql);
    }
    std::vector<DbValue> params;
    for (const SqlParam& p : values)
        params.push_back(DbValue::FromParam(p));
    CLookupCache::ForgetAfter forget(m_lookups);
    return Retrying([&](CConnection& c) { return c.Execute(sql, params); });
}

std::string ConnectValue(const std::string& value)
{
    // Braces are needed only for a semicolon or a leading brace: "a;b}c" becomes "{a;b}}c}", while
    // "a}b" passes unchanged.
    if (value.find(';') == std::string::npos && (value.empty() || value.front() != '{'))
        return value;
    std::string braced = "{";
    for (char c : value)
        braced += c == '}' ? std::string("}}") : std::string(1, c);
    return braced + "}";
}

std::string BuildConnectString()
{
    CSettingsStore& s = Settings();
    return "DSN=" + ConnectValue(s.GetString("Settings", "Database", "Borvane")) +
           ";UID=" + ConnectValue(s.GetString("Settings", "DBLogin", "Admin")) +
           ";PWD=" + ConnectValue(s.GetString("Settings", "DBPassword", ""));
}

bool OpenDatabase(const std::string& connectString, std::string& error, size_t maxConnections)
{
    std::lock_guard<std::mutex> hold(g_databaseLock);
    try {
        // Built before g_database is touched, so a failed attempt leaves an already open database
        // in place. The lock is held while connecting, and IsDatabaseOpen waits meanwhile.
        auto db = std::make_unique<CDatabase>(connectString, maxConnections);
        g_database = std::move(db);
        error.clear();
        return true;
    } catch (const CDBException& e) {
        error = MaskPassword(e.what(), PasswordOf(connectString));
        return false;
    }
}

bool OpenDatabaseFromSettings(std::string& error)
{
    std::string password = Settings().GetString("Settings", "DBPassword", "");
    const int pool = SettingInt("DBConnections");
    bool ok = OpenDatabase(BuildConnectString(), error, pool > 0 ? static_cast<size_t>(pool) : kDefaultConnections);
    if (!ok)
        error = MaskPassword(error, password);
    return ok;
}

void CloseDatabase()
{
    std::lock_guard<std::mutex> hold(g_databaseLock);
    g_database.reset();
}

bool IsDatabaseOpen()
{
    std::lock_guard<std::mutex> hold(g_databaseLock);
    return g_database != nullptr;
}

// The reference lasts until CloseDatabase or a later successful OpenDatabase destroys the object,
// so callers must not keep it beyond that.
CDatabase& Database()
{
    CDatabase* db = g_database.get();
    if (!db)
        throw CDBException("The database is not open", "08003");
    return *db;
}

long long ExecuteSql(const std::string& statement)
{
    return Database().ExecuteSql(statement);
}
