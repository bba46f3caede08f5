/*
 * Prepares both test databases once per binary and resets them before each engine test. Set-up
 * starts a PostgreSQL server, writes the driver and data source files into a temporary directory,
 * points ODBC at them and installs the schema on each engine. Each test then empties its tables
 * over a separate connection before opening the process database and shared records. Closing runs
 * in the reverse order, and the server stops only after the process database is closed.
 */
#include "tests/db/DbTestEnvironment.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/SchemaInstaller.h"
#include "db/SharedRecords.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace {

// Set by SetUp and not owned here: GoogleTest deletes the environments registered with it.
CDbTestEnvironment* g_environment = nullptr;

const char* const kPgRole = "borvane_test";
const char* const kPgPassword = "pw;Secret9";  // a semicolon: braces and masking must cope
const char* const kPgDatabase = "borvane_test";

// Runs the command through the shell and returns its standard output without trailing line ends. A
// pipe that cannot be opened or a non-zero exit status throws.
std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    int status = pclose(pipe);
    if (status != 0)
        throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The wildcard covers the library directory, whose name differs by processor architecture; the
// first match is taken.
std::string DriverPath(const char* file)
{
    return Run(std::string("ls /usr/lib/*/odbc/") + file + " | head -n 1");
}

// Uses an ODBC environment and connection of its own, so it works while the process database is
// closed. The environment is declared first and so outlives the connection.
void WithConnection(Engine engine, void (*work)(CConnection&))
{
    const COdbcEnvironment env;
    CConnection connection(env.get(), CDbTestEnvironment::Get().ConnectString(engine));
    work(connection);
}

}  // namespace

// Must not be called before SetUp has stored the pointer.
CDbTestEnvironment& CDbTestEnvironment::Get()
{
    return *g_environment;
}

const char* EngineName(Engine engine)
{
    return engine == Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

std::string EngineCaseName(const ::testing::TestParamInfo<Engine>& info)
{
    return EngineName(info.param);
}

void CDbTestEnvironment::SetUp()
{
    // Stored before Start, whose connections already ask Get for their connect string.
    g_environment = this;
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/borvane-dbtest.XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    // Set before Start, so that TearDown can stop the server even if set-up fails half-way.
    m_pgDir = m_dir + "-pg";
    try {
        Start();
    } catch (...) {
        TearDown();  // gtest does not tear down an environment whose set-up failed
        throw;
    }
}

void CDbTestEnvironment::Start()
{
    // The script prints the port, which goes into the data source below. The single quotes keep
    // the shell from ending the command at the password's semicolon.
    m_pgPort = Run(std::string(BORVANE_PG_THROWAWAY) + " start " + m_pgDir + " " + kPgRole + " '" + kPgPassword + "' " +
                   kPgDatabase + " " + std::to_string(getpid()));
    {
        // The enclosing block closes both files, so their text is on disk before the first
        // connection reads it.
        std::ofstream drivers(m_dir + "/odbcinst.ini");
        drivers << "[SQLite3]\nDriver=" << DriverPath("libsqlite3odbc.so") << "\n\n"
                << "[PostgreSQL Unicode]\nDriver=" << DriverPath("psqlodbcw.so") << "\n";
        std::ofstream sources(m_dir + "/odbc.ini");
        sources << "[BorvaneTestSqlite]\nDriver=SQLite3\nDatabase=" << m_dir << "/test.sqlite\n"
                << "JournalMode=WAL\nTimeout=10000\nSyncPragma=NORMAL\nFKSupport=1\n\n"
                << "[BorvaneTestPg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" << m_pgPort
                << "\nDatabase=" << kPgDatabase << "\n";
    }
    // Must come before the first connection, which looks up its DSN through these variables.
    setenv("ODBCSYSINI", m_dir.c_str(), 1);
    setenv("ODBCINI", (m_dir + "/odbc.ini").c_str(), 1);
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL})
        WithConnection(e, [](CConnection& c) { InstallSchema(c, false); });
}

void CDbTestEnvironment::TearDown()
{
    CloseSharedRecords();
    CloseDatabase();
    if (!m_pgDir.empty())
        std::system((std::string(BORVANE_PG_THROWAWAY) + " stop " + m_pgDir).c_str());
    if (!m_dir.empty())
        std::system(("rm -rf '" + m_dir + "'").c_str());
    // With both names empty, a second call skips the stop and the removal.
    m_pgDir.clear();
    m_dir.clear();
}

std::string CDbTestEnvironment::ConnectString(Engine engine) const
{
    if (engine == Engine::PostgreSQL)
        return std::string("DSN=BorvaneTestPg;UID=") + kPgRole + ";PWD={" + kPgPassword + "}";
    return "DSN=BorvaneTestSqlite;UID=Admin;PWD=";
}

std::string CDbTestEnvironment::Password(Engine engine) const
{
    return engine == Engine::PostgreSQL ? kPgPassword : "";
}

void EmptyTestDatabase(Engine engine)
{
    WithConnection(engine, [](CConnection& c) {
        if (c.engine() == Engine::PostgreSQL) {
            // RESTART IDENTITY, like clearing sqlite_sequence on SQLite, makes new IDs start from
            // the beginning again, so no test depends on the rows of an earlier one.
            c.Execute("TRUNCATE \"Home\", \"Users\", \"Groups\", \"Files\", \"Block\", \"Log\", \"Site List\", "
                      "\"TempDirUsage\" RESTART IDENTITY");
        } else {
            for (const char* t : {"Home", "Users", "Groups", "Files", "Block", "Log", "Site List", "TempDirUsage"})
                c.Execute(std::string("DELETE FROM \"") + t + "\"");
            c.Execute("DELETE FROM sqlite_sequence");
        }
    });
}

void EngineTest::SetUp()
{
    // Emptied before the process database opens. If the open fails, the assertion skips the shared
    // records and the test body, but TearDown still runs.
    EmptyTestDatabase(engine());
    std::string error;
    ASSERT_TRUE(OpenDatabase(CDbTestEnvironment::Get().ConnectString(engine()), error)) << error;
    OpenSharedRecords();
}

void EngineTest::TearDown()
{
    CloseSharedRecords();
    CloseDatabase();
}
