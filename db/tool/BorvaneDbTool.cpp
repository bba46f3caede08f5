// borvane-db: prepares a data source for the server.
//
//   borvane-db init [--force | --if-empty] [--uid LOGIN] [--pwd PASSWORD]
//                   (--dsn NAME | --connect STRING | --sqlite FILE) [--register-dsn NAME]
//   borvane-db register-dsn NAME DRIVER [KEY=VALUE ...]
//   borvane-db demo --dsn NAME DIR
//
// demo maps the folders of DIR under the Default domain's anonymous root (a `make run` instance).
//
// init creates the tables, saved queries and fixed rows in an empty database and refuses one
// that holds tables unless --force. --if-empty leaves a database that already holds every table
// and query of ours alone, and refuses one that holds only some of them or others. With
// --sqlite it also registers the file as a user DSN when --register-dsn is given. The password may also come from BORVANE_DB_PASSWORD.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/OdbcConnection.h"
#include "db/SchemaCatalogue.h"
#include "db/SchemaInstaller.h"
#include "db/SharedRecords.h"
#include "db/tool/DemoTree.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Options every SQLite data source of ours carries: WAL for concurrent readers, a bounded
// wait for the writer lock, and foreign keys as the engine understands them.
const char* const kSqliteOptions[][2] = {
    {"JournalMode", "WAL"}, {"Timeout", "10000"}, {"SyncPragma", "NORMAL"}, {"FKSupport", "1"}};

int Usage()
{
    std::fprintf(stderr,
                 "usage: borvane-db init [--force | --if-empty] [--uid LOGIN] [--pwd PASSWORD]\n"
                 "                       (--dsn NAME | --connect STRING | --sqlite FILE) [--register-dsn NAME]\n"
                 "       borvane-db register-dsn NAME DRIVER [KEY=VALUE ...]\n"
                 "       borvane-db demo --dsn NAME DIR\n");
    return 2;
}

bool RegisterDsn(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
{
    SQLSetConfigMode(ODBC_USER_DSN);
    bool ok = SQLWritePrivateProfileString(name.c_str(), nullptr, nullptr, "odbc.ini");  // replace the section
    for (const auto& [key, value] : entries)
        ok = SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), "odbc.ini") && ok;
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!ok)
        std::fprintf(stderr, "borvane-db: could not write the user DSN %s\n", name.c_str());
    return ok;
}

// Our tables and queries that the database lacks, compared without case.
std::vector<std::string> MissingSources(const std::vector<std::string>& existing)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::vector<std::string> missing;
    for (const CatalogueSource& s : Catalogue())
        if (std::none_of(existing.begin(), existing.end(),
                         [&](const std::string& e) { return lower(e) == lower(s.name); }))
            missing.push_back(s.name);
    return missing;
}

int Init(int argc, char** argv)
{
    bool force = false, ifEmpty = false;
    std::string dsn, connect, sqlite, uid, registerAs;
    const char* envPassword = std::getenv("BORVANE_DB_PASSWORD");
    std::string pwd = envPassword ? envPassword : "";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (a == "--force")
            force = true;
        else if (a == "--if-empty")
            ifEmpty = true;
        else if (a == "--dsn" && next(dsn)) {
        } else if (a == "--connect" && next(connect)) {
        } else if (a == "--sqlite" && next(sqlite)) {
        } else if (a == "--uid" && next(uid)) {
        } else if (a == "--pwd" && next(pwd)) {
        } else if (a == "--register-dsn" && next(registerAs)) {
        } else
            return Usage();
    }
    if ((!dsn.empty()) + (!connect.empty()) + (!sqlite.empty()) != 1 || (force && ifEmpty))
        return Usage();
    if (!registerAs.empty() && sqlite.empty()) {
        std::fprintf(stderr, "borvane-db: --register-dsn goes with --sqlite\n");
        return 2;
    }
    std::string connectString = connect;
    if (!dsn.empty())
        connectString = "DSN=" + ConnectValue(dsn);
    if (!sqlite.empty()) {
        connectString = "Driver=SQLite3;Database=" + sqlite;
        for (const auto& option : kSqliteOptions)
            connectString += std::string(";") + option[0] + "=" + option[1];
    }
    if (!uid.empty())
        connectString += ";UID=" + ConnectValue(uid);
    if (!pwd.empty())
        connectString += ";PWD=" + ConnectValue(pwd);

    int status = 0;
    try {
        const COdbcEnvironment env;
        CConnection connection(env.get(), connectString);
        const std::vector<std::string> existing = ifEmpty ? ExistingTables(connection) : std::vector<std::string>{};
        if (!existing.empty()) {
            const std::vector<std::string> missing = MissingSources(existing);
            if (!missing.empty()) {
                std::string list;
                for (const std::string& n : missing)
                    list += (list.empty() ? "" : ", ") + n;
                throw CDBException("The database holds tables, but not all of ours (missing: " + list + ")", "42S01");
            }
        } else {
            InstallSchema(connection, force);
            std::printf("borvane-db: schema created (%s)\n",
                        connection.engine() == Engine::PostgreSQL ? "PostgreSQL" : "SQLite");
        }
    } catch (const CDBException& e) {
        std::fprintf(stderr, "borvane-db: %s\n", MaskPassword(e.what(), pwd).c_str());
        status = 1;
    }
    if (status == 0 && !registerAs.empty()) {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"Description", "Borvane database"}, {"Driver", "SQLite3"}, {"Database", sqlite}};
        for (const auto& option : kSqliteOptions)
            entries.emplace_back(option[0], option[1]);
        if (!RegisterDsn(registerAs, entries))
            status = 1;
    }
    return status;
}

int Register(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    std::vector<std::pair<std::string, std::string>> entries = {{"Driver", argv[3]}};
    for (int i = 4; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq)
            return Usage();
        entries.emplace_back(std::string(argv[i], static_cast<size_t>(eq - argv[i])), std::string(eq + 1));
    }
    return RegisterDsn(argv[2], entries) ? 0 : 1;
}

int Demo(int argc, char** argv)
{
    if (argc != 5 || std::string(argv[2]) != "--dsn")
        return Usage();
    std::string error;
    if (!OpenDatabase("DSN=" + ConnectValue(argv[3]), error)) {
        std::fprintf(stderr, "borvane-db: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    try {
        OpenSharedRecords();
        int added = MapDemoTree(argv[4]);
        if (added > 0)
            std::printf("borvane-db: mapped the demo tree (%d entries)\n", added);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "borvane-db: %s\n", e.what());
        status = 1;
    }
    CloseSharedRecords();
    CloseDatabase();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    if (command == "init")
        return Init(argc, argv);
    if (command == "register-dsn")
        return Register(argc, argv);
    if (command == "demo")
        return Demo(argc, argv);
    return Usage();
}
