#pragma once
// One ODBC connection and its statements. A connection is used by one thread at a time (the
// pool lends it), so nothing here locks. Prepared statements are kept per connection, keyed by
// their SQL text, which is why the dialect turns literals into placeholders.

#include "db/Dialect.h"
#include "db/OdbcHandle.h"
#include "db/SchemaCatalogue.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One value crossing the ODBC boundary; `kind` decides how it is bound and read.
struct DbValue {
    ColumnKind kind = ColumnKind::Long;
    bool null = true;
    std::int64_t integer = 0;  // Long, Short, Byte, Bool, BigInt, Date (seconds)
    double real = 0;
    std::string text;

    static DbValue FromParam(const SqlParam& p);
    static DbValue OfLong(std::int64_t v);  // a bound Long that is not null
};

// "YYYY-MM-DD HH:MM:SS" in local time, the one form dates are written in.
std::string FormatDbTime(std::int64_t seconds);
// Reads that form (fractions ignored); 0 when it is not a date.
std::int64_t ParseDbTime(std::string_view text);

// The statements one database's connections run, for the tests and benchmarks that count what
// a command reads: a running count, and an observer told each statement's text as it runs.
class CStatementWatch {
public:
    using Observer = std::function<void(const std::string& sql)>;
    void Executed(const std::string& sql);
    std::uint64_t Count() const { return m_count.load(std::memory_order_relaxed); }
    // Called on the thread that runs the statement, until an empty observer replaces it; it
    // must not run statements itself.
    void SetObserver(Observer observer);

private:
    std::atomic<std::uint64_t> m_count{0};
    std::atomic<bool> m_observed{false};
    std::mutex m_lock;
    Observer m_observer;
};

class CStatement {
public:
    CStatement(SQLHDBC dbc, Engine engine, const std::string& sql, CStatementWatch* watch = nullptr);
    ~CStatement();
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    // Binds `params`, executes, and returns the number of rows changed (-1 for a query).
    long long Execute(const std::vector<DbValue>& params);
    // After Execute of a query: the next row into `row` (one value per kind), false at the end.
    bool Fetch(const std::vector<ColumnKind>& kinds, std::vector<DbValue>& row);
    // Ends the result so the engine releases its read position.
    void CloseCursor();

    const std::string& Sql() const { return m_sql; }
    // For readers that bind their own columns (CBlockFetch).
    SQLHSTMT Handle() const { return m_statement.get(); }
    [[noreturn]] void Failed(const char* what) { Fail(what); }

private:
    [[noreturn]] void Fail(const char* what);
    void ReadColumn(SQLUSMALLINT index, DbValue& v);

    COdbcStatementHandle m_statement;
    Engine m_engine;
    std::string m_sql;
    CStatementWatch* m_watch;
    // Parameter buffers stay alive until the next Execute.
    struct Buffer {
        std::int64_t integer = 0;
        double real = 0;
        unsigned char bit = 0;
        SQL_TIMESTAMP_STRUCT stamp{};
        std::string text;
        SQLLEN indicator = 0;
    };
    std::vector<Buffer> m_buffers;
};

class CConnection {
public:
    // Connects with `connectString`; throws CDBException with the password masked.
    CConnection(SQLHENV env, const std::string& connectString);
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    Engine engine() const { return m_engine; }
    SQLHDBC handle() const { return m_connection.get(); }
    // Where this connection's statements are counted; set before the first statement.
    void Watch(CStatementWatch* watch) { m_watch = watch; }

    // A prepared statement for `sql`, from this connection's cache.
    CStatement& Prepared(const std::string& sql);

    // Runs a statement that returns no rows; returns the rows changed.
    long long Execute(const std::string& sql, const std::vector<DbValue>& params = {});

    // A transaction around the statements that follow: Commit or Rollback ends it and returns
    // the connection to one transaction per statement.
    void Begin();
    void Commit();
    void Rollback();

    // The key the database gave the row this connection inserted last (SQLite only; PostgreSQL
    // returns it from the insert itself).
    std::int64_t LastInsertRowId();

    // Set when an error showed the link is gone (SQLSTATE 08xxx); the pool then drops it.
    bool broken() const { return m_broken; }
    void NoteError(const std::string& sqlState);
    // Between Begin and Commit or Rollback.
    bool inTransaction() const { return m_inTransaction; }

private:
    COdbcConnectionHandle m_connection;
    Engine m_engine = Engine::SQLite;
    bool m_broken = false;
    CStatementWatch* m_watch = nullptr;
    bool m_inTransaction = false;
    std::unordered_map<std::string, std::unique_ptr<CStatement>> m_cache;
    std::list<std::string> m_order;  // oldest first, for trimming the cache
};
