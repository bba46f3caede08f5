#pragma once
// The process's database: one logical connection made of a pool of ODBC connections, each lent
// to one thread at a time. Sharing one ODBC connection between threads serialises all work,
// mixes transactions and returns other threads' inserted keys; the pool avoids all three.
//
// Start-up calls OpenDatabase (or OpenDatabaseFromSettings), then OpenSharedRecords; exit calls
// CloseSharedRecords, then CloseDatabase.

#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/LookupCache.h"
#include "db/OdbcConnection.h"

#include <sql.h>

#include "db/WriteBehind.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Connections a database lends at most. Statements are short and a session holds its
// connection only while it looks things up, never while data moves; each SQLite connection
// costs about half a megabyte.
constexpr size_t kDefaultConnections = 8;

class CDatabase {
public:
    // Connects once to learn the engine and prove the connect string; throws CDBException
    // whose text never holds the password.
    explicit CDatabase(std::string connectString, size_t maxConnections = kDefaultConnections);
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    Engine engine() const { return m_dialect.engine(); }
    // As given, password included: for a second client library that reaches the same database.
    const std::string& ConnectString() const { return m_connectString; }
    const CDialect& dialect() const { return m_dialect; }

    // A connection for the calling thread until the lease ends. A thread that already holds one
    // gets the same connection again, so nested work sees its own inserts.
    class Lease {
    public:
        Lease(CDatabase& db);
        // Makes `own`, a connection outside the pool, this thread's connection until the lease
        // ends, so the thread never waits for the pool.
        Lease(CDatabase& db, CConnection& own);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The thread's connection now: Renew may have replaced the one the lease began with.
        CConnection& operator*() const { return *m_db.Current(); }
        CConnection* operator->() const { return m_db.Current(); }

    private:
        CDatabase& m_db;
    };

    // Runs `work` with the calling thread's connection. When the driver reports the link to the
    // database lost (SQLSTATE class 08), `work` runs once more on a new connection, so that the
    // stale connections a restarted server leaves in the pool cost no command. Not within a
    // transaction, whose earlier statements went with the old link, nor on a connection
    // outside the pool.
    template <class Work>
    auto Retrying(Work&& work) -> decltype(work(std::declval<CConnection&>()))
    {
        Lease lease(*this);
        try {
            return work(*lease);
        } catch (const CDBException& e) {
            lease->NoteError(e.SqlState());
            if (!Renew())
                throw;
        }
        return work(*lease);
    }

    // Runs one statement that returns no rows, written as the server writes statements
    // ("delete * from files where id=5"); returns the rows it changed.
    long long ExecuteSql(const std::string& statement);

    size_t OpenConnections() const;

    // A translation kept for every record object of this database: `make` runs only the first
    // time `key` is asked for.
    template <class Make>
    std::string Translation(const std::string& key, Make&& make)
    {
        {
            std::shared_lock<std::shared_mutex> read(m_translationLock);
            auto found = m_translations.find(key);
            if (found != m_translations.end())
                return found->second;
        }
        std::string made = make();
        std::unique_lock<std::shared_mutex> write(m_translationLock);
        if (m_translations.size() >= 1024)
            m_translations.clear();
        m_translations.emplace(key, made);
        return made;
    }

    // A connection of its own, outside the pool (see Lease).
    std::unique_ptr<CConnection> ConnectUnpooled();

    // The queue of this database's counter bumps and log rows; its writer starts on first use.
    CWriteBehind& WriteBehind();

    // Rows of repeated lookups (see CRecordset::KeepLookups). The queue's counter bumps do not
    // forget them: lookups kept there may show a Downloads count a moment old.
    CLookupCache& Lookups() { return m_lookups; }

    // Every statement this database's connections run (see CStatementWatch).
    CStatementWatch& Statements() { return m_statements; }

private:
    CConnection* Acquire();
    CConnection* Adopt(CConnection& own);
    void Release();
    CConnection* Current() const;
    // Replaces the calling thread's broken pooled connection with a new one; false when the
    // connection is not broken, lies outside the pool or holds a transaction open.
    bool Renew();

    std::string m_connectString;
    size_t m_max;
    CDialect m_dialect{Engine::SQLite};
    COdbcEnvironment m_env;  // declared before the connections, so freed after them
    mutable std::mutex m_lock;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<CConnection>> m_all;
    std::vector<CConnection*> m_idle;
    std::mutex m_shapeLock;
    std::unordered_map<std::string, std::string> m_statementByShape;  // ExecuteSql translations
    std::shared_mutex m_translationLock;
    std::unordered_map<std::string, std::string> m_translations;  // record objects' SELECT and WHERE texts
    CLookupCache m_lookups;
    CStatementWatch m_statements;
    std::once_flag m_writeBehindStarted;
    std::unique_ptr<CWriteBehind> m_writeBehind;  // goes first: its writer uses the pool
};

// A connect string attribute value; braced when a semicolon or a leading brace would break it.
std::string ConnectValue(const std::string& value);

// "DSN=%s;UID=%s;PWD=%s" from the settings Database, DBLogin and DBPassword (values braced
// only when they need it).
std::string BuildConnectString();

// Opens the process's database (OpenDatabaseFromSettings lends at most "DBConnections"
// connections). On failure returns false and sets `error` to the driver's
// message (password masked); the caller shows "Missing or invalid database".
bool OpenDatabase(const std::string& connectString, std::string& error, size_t maxConnections = kDefaultConnections);
bool OpenDatabaseFromSettings(std::string& error);
void CloseDatabase();
bool IsDatabaseOpen();

// The process's database; throws CDBException when it is not open.
CDatabase& Database();

// The process database's ExecuteSql.
long long ExecuteSql(const std::string& statement);
