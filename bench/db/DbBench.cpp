// Operations per second of the record layer on SQLite and PostgreSQL, with 1 and 8 threads:
// GetEntryPath at depth 5, EntryExists, a Log insert, a Files insert, and single-row lookups,
// next to a raw prepared single-row select through ODBC for comparison.
// Starts its own throwaway PostgreSQL server; every measurement is bounded in time.
// Usage: db_bench [SQLite|PostgreSQL [OPERATION-SUBSTRING]]

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/SchemaInstaller.h"
#include "db/SharedRecords.h"
#include "db/TableRecords.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A thread works for one slice of this length per measurement. The cap below stops it earlier if
// its operation is so cheap that five million calls fit into the slice, so a run is bounded in
// calls as well as in time.
constexpr auto kSlice = std::chrono::milliseconds(800);
constexpr long kMaxOpsPerThread = 5'000'000;

std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Runs `op` on `threads` threads for one time slice; returns operations per second.
double Measure(int threads, const std::function<std::function<void()>(int)>& makeOp)
{
    std::atomic<long> total{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    std::chrono::steady_clock::time_point start, stop;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            std::function<void()> op = makeOp(t);
            op();  // warm: prepares statements on this thread's connection
            while (!go.load())
                std::this_thread::yield();
            const auto deadline = std::chrono::steady_clock::now() + kSlice;
            long n = 0;
            while (n < kMaxOpsPerThread && (n % 16 != 0 || std::chrono::steady_clock::now() < deadline)) {
                op();
                ++n;
            }
            total += n;
        });
    }
    start = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& t : pool)
        t.join();
    stop = std::chrono::steady_clock::now();
    return total.load() / std::chrono::duration<double>(stop - start).count();
}

// A raw prepared single-row select on one connection, held for the whole run: bind the key,
// execute, fetch, read each column into a buffer, close.
class CRawSelect {
public:
    CRawSelect(const std::string& sql, int columns, std::int32_t id) : m_lease(Database()), m_columns(columns), m_id(id)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, m_lease->handle(), &m_stmt);
        if (!SQL_SUCCEEDED(SQLPrepare(m_stmt, (SQLCHAR*)sql.c_str(), SQL_NTS)))
            throw CDBException::FromHandle(SQL_HANDLE_STMT, m_stmt, sql);
        SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &m_key, 0, nullptr);
    }
    ~CRawSelect() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    void operator()()
    {
        m_key = m_id;
        if (!SQL_SUCCEEDED(SQLExecute(m_stmt)))
            throw CDBException::FromHandle(SQL_HANDLE_STMT, m_stmt, "raw");
        char value[1024];
        SQLLEN indicator = 0;
        if (SQLFetch(m_stmt) == SQL_SUCCESS)
            for (int c = 1; c <= m_columns; ++c)
                SQLGetData(m_stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, value, sizeof value, &indicator);
        SQLFreeStmt(m_stmt, SQL_CLOSE);
    }

private:
    CDatabase::Lease m_lease;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    SQLBIGINT m_key = 0;
    int m_columns;
    std::int32_t m_id;
};

// The SELECT the record layer runs for `R`, to time the same work without it.
template <class R>
std::string ColumnsOf()
{
    std::string list;
    for (const CRecordColumn& c : R::TheLayout().columns)
        list += (list.empty() ? "\"" : ", \"") + c.column->physical + "\"";
    return list;
}

std::int32_t Insert(CRecordset& r, const std::function<void()>& set)
{
    r.AddNew();
    set();
    r.Update();
    return static_cast<std::int32_t>(r.GetLastInsertedId());
}

std::string g_onlyOperation;  // a substring of the operations to run; empty: all

void Bench(const char* engineName, const std::string& connect)
{
    std::string error;
    if (!OpenDatabase(connect, error))
        throw std::runtime_error(error);
    OpenSharedRecords();
    CDBUser user;
    user.Open();
    const std::int32_t alice = Insert(user, [&] {
        user.m_Login = "alice";
        user.m_Domain = 1;
    });
    CDBFile file;
    file.Open();
    std::int32_t parent = Insert(file, [&] {
        file.m_Directory = true;
        file.m_Parent = 0;
        file.m_UserID = alice;
    });
    for (int depth = 1; depth <= 5; ++depth) {
        const std::int32_t p = parent;
        parent = Insert(file, [&] {
            file.m_Name = "level" + std::to_string(depth);
            file.m_Parent = p;
            file.m_Directory = depth < 5;
        });
    }
    const std::int32_t leaf = parent;
    const std::int32_t dir = leaf;  // for inserts: children of the leaf's parent chain do not matter
    std::printf("%-10s %-34s %14s %14s\n", engineName, "operation", "1 thread", "8 threads");
    auto row = [&](const char* name, const std::function<std::function<void()>(int)>& make) {
        if (std::string(name).find(g_onlyOperation) == std::string::npos)
            return 1.0;
        double one = Measure(1, make);
        double eight = Measure(8, make);
        std::printf("%-10s %-34s %14.0f %14.0f\n", engineName, name, one, eight);
        return one;
    };
    auto raw = [&](const std::string& what, const std::string& sql, int columns, std::int32_t id) {
        return row(what.c_str(), [&, sql, columns, id](int) {
            auto s = std::make_shared<CRawSelect>(sql, columns, id);
            return [s] { (*s)(); };
        });
    };
    const double raw1 =
        raw("raw select, 1 column (Login)", "SELECT \"Login\" FROM \"Users\" WHERE \"ID\" = ?", 1, alice);
    const double raw4 = raw("raw select, CDBPathFind's 4 columns",
                            "SELECT " + ColumnsOf<CDBPathFind>() + " FROM \"Files\" WHERE \"ID\" = ?", 4, leaf);
    const double raw31 = raw("raw select, CDBUser's 31 columns",
                             "SELECT " + ColumnsOf<CDBUser>() + " FROM \"Users\" WHERE \"ID\" = ?", 31, alice);
    const double user31 = row("CDBUser requery by id (own object)", [&](int) {
        auto u = std::make_shared<CDBUser>();
        u->Open();
        return [u, alice] {
            u->m_strFilter = SqlFormat("id=%d", alice);
            u->Requery();
        };
    });
    const double path4 = row("CDBPathFind requery by id", [&](int) {
        auto p = std::make_shared<CDBPathFind>();
        p->Open();
        return [p, leaf] {
            p->m_strFilter = SqlFormat("id=%d", leaf);
            p->Requery();
        };
    });
    row("GetUserLogin (shared, locked)", [&](int) { return [alice] { GetUserLogin(alice); }; });
    row("GetEntryPath depth 5 (lock A)", [&](int) { return [leaf] { GetEntryPath(leaf); }; });
    row("EntryExists (lock B)", [&](int) { return [] { EntryExists(3, "level3"); }; });
    row("Log insert (log lock)", [&](int) {
        return [alice] {
            WithLogRecord([&](CDBLog& log) {
                log.AddNew();
                log.m_UserID = alice;
                log.m_ActionID = 2;
                log.m_TimeStamp = DbNow();
                log.Update();
            });
        };
    });
    row("Files insert (own object)", [&](int t) {
        auto f = std::make_shared<CDBFile>();
        f->Open();
        auto n = std::make_shared<long>(0);
        return [f, n, t, dir] {
            f->AddNew();
            f->m_Name = "f" + std::to_string(t) + "-" + std::to_string((*n)++);
            f->m_Parent = dir;
            f->m_Size = 1LL << 33;
            f->Update();
        };
    });
    std::printf("%-10s cost of a lookup over the raw select of the same columns (1 thread): "
                "CDBPathFind %.2fx, CDBUser %.2fx; CDBPathFind over the 1-column select %.2fx\n\n",
                engineName, raw4 / path4, raw31 / user31, raw1 / path4);
    user.Close();
    file.Close();
    CloseSharedRecords();
    CloseDatabase();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";  // "SQLite" or "PostgreSQL": one engine
    if (argc > 2)
        g_onlyOperation = argv[2];
    char pattern[] = "/tmp/borvane-dbbench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string dir = pattern;
    const std::string pgDir = dir + "-pg";
    int status = 0;
    try {
        const std::string port = Run(std::string(BORVANE_PG_THROWAWAY) + " start " + pgDir + " bench benchpw bench " +
                                     std::to_string(getpid()));
        {
            std::ofstream drivers(dir + "/odbcinst.ini");
            drivers << "[SQLite3]\nDriver=" << Run("ls /usr/lib/*/odbc/libsqlite3odbc.so | head -n 1") << "\n\n"
                    << "[PostgreSQL Unicode]\nDriver=" << Run("ls /usr/lib/*/odbc/psqlodbcw.so | head -n 1") << "\n";
            std::ofstream sources(dir + "/odbc.ini");
            sources << "[BenchSqlite]\nDriver=SQLite3\nDatabase=" << dir << "/bench.sqlite\n"
                    << "JournalMode=WAL\nTimeout=10000\nSyncPragma=NORMAL\nFKSupport=1\n\n"
                    << "[BenchPg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" << port
                    << "\nDatabase=bench\n";
        }
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        const std::pair<const char*, std::string> engines[] = {{"SQLite", "DSN=BenchSqlite;UID=Admin;PWD="},
                                                               {"PostgreSQL", "DSN=BenchPg;UID=bench;PWD=benchpw"}};
        for (const auto& [name, connect] : engines) {
            if (!only.empty() && only != name)
                continue;
            {
                std::string error;
                if (!OpenDatabase(connect, error))
                    throw std::runtime_error(error);
                CDatabase::Lease lease(Database());
                InstallSchema(*lease, false);
            }
            CloseDatabase();
            Bench(name, connect);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db_bench: %s\n", e.what());
        status = 1;
    }
    std::system((std::string(BORVANE_PG_THROWAWAY) + " stop " + pgDir).c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
    return status;
}
