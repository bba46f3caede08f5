#include "db/SchemaInstaller.h"

#include "db/DbError.h"
#include "db/SchemaCatalogue.h"

extern const char* const kSqliteSchemaText;
extern const char* const kPostgresqlSchemaText;

namespace {

COdbcStatementHandle AllocateStatement(CConnection& connection)
{
    COdbcStatementHandle stmt;
    if (!stmt.Allocate(connection.handle()))
        throw CDBException::FromHandle(SQL_HANDLE_DBC, connection.handle(), "allocating a statement");
    return stmt;
}

void ExecuteOnce(CConnection& connection, const std::string& sql)
{
    COdbcStatementHandle stmt = AllocateStatement(connection);
    SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (!Succeeded(rc) && rc != SQL_NO_DATA)
        throw CDBException::FromHandle(SQL_HANDLE_STMT, stmt.get(), sql.substr(0, 200));
}

}  // namespace

const char* const kClusterTables[2] = {"Cluster Sessions", "Cluster Instances"};

const std::string& SchemaScript(Engine engine)
{
    static const std::string sqlite = kSqliteSchemaText;
    static const std::string postgresql = kPostgresqlSchemaText;
    return engine == Engine::PostgreSQL ? postgresql : sqlite;
}

std::vector<std::string> SplitStatements(const std::string& script)
{
    std::vector<std::string> out;
    std::string current;
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (quote) {
            current += c;
            if (c == quote)
                quote = 0;  // a doubled quote reopens at once
            continue;
        }
        if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            current += '\n';
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        if (c == ';') {
            size_t first = current.find_first_not_of(" \t\r\n");
            if (first != std::string::npos)
                out.push_back(current.substr(first));
            current.clear();
            continue;
        }
        current += c;
    }
    size_t first = current.find_first_not_of(" \t\r\n");
    if (first != std::string::npos)
        out.push_back(current.substr(first));
    return out;
}

std::vector<std::string> ExistingTables(CConnection& connection)
{
    COdbcStatementHandle handle = AllocateStatement(connection);
    SQLHSTMT stmt = handle.get();
    std::vector<std::string> names;
    SQLRETURN rc = SQLTables(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(const_cast<char*>("%")), SQL_NTS,
                             reinterpret_cast<SQLCHAR*>(const_cast<char*>("TABLE,VIEW")), SQL_NTS);
    if (!Succeeded(rc))
        throw CDBException::FromHandle(SQL_HANDLE_STMT, stmt, "listing tables");
    while (Succeeded(SQLFetch(stmt))) {
        char name[256] = {0};
        SQLLEN indicator = 0;
        if (Succeeded(SQLGetData(stmt, 3, SQL_C_CHAR, name, sizeof name, &indicator)) && indicator != SQL_NULL_DATA &&
            std::string(name).rfind("sqlite_", 0) != 0)
            names.push_back(name);
    }
    return names;
}

void InstallSchema(CConnection& connection, bool force)
{
    std::vector<std::string> existing = ExistingTables(connection);
    if (!existing.empty() && !force) {
        std::string list;
        for (const std::string& n : existing)
            list += (list.empty() ? "" : ", ") + n;
        throw CDBException("The database already holds tables (" + list + "); use --force to replace ours", "42S01");
    }
    CDialect dialect(connection.engine());
    if (force) {
        for (const CatalogueSource& s : Catalogue())
            if (s.isView)
                ExecuteOnce(connection, "DROP VIEW IF EXISTS " + dialect.QuoteName(s.name));
        for (const CatalogueSource& s : Catalogue())
            if (!s.isView)
                ExecuteOnce(connection, "DROP TABLE IF EXISTS " + dialect.QuoteName(s.name));
        for (const char* name : kClusterTables)
            ExecuteOnce(connection, "DROP TABLE IF EXISTS \"" + std::string(name) + "\"");
    }
    for (const std::string& statement : SplitStatements(SchemaScript(connection.engine())))
        ExecuteOnce(connection, statement);
}
