/*
 * Carries values between DbValue and ODBC. CConnection opens the link, learns which engine answers
 * and keeps prepared CStatement objects by SQL text; a CStatement binds parameters, executes and
 * reads rows column by column. A query leaves its cursor open after CStatement::Execute, so the
 * caller fetches and then calls CloseCursor, while CConnection::Execute closes it itself. Failed
 * statements throw CDBException, and CConnection::Execute and Commit first pass the SQLSTATE to
 * NoteError, which decides whether the link counts as broken.
 */
#include "db/OdbcConnection.h"

#include "db/DbError.h"
#include "platform/LocalTime.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr size_t kStatementCacheSize = 64;

}  // namespace

DbValue DbValue::FromParam(const SqlParam& p)
{
    DbValue v;
    // A DbValue starts out null, and Execute would bind NULL whatever the other fields held.
    v.null = false;
    switch (p.kind) {
    case SqlParam::Kind::Integer:
        // SqlParam has one integer kind, so the widest type is used whatever the column's own
        // width.
        v.kind = ColumnKind::BigInt;
        v.integer = p.integer;
        break;
    case SqlParam::Kind::Real:
        v.kind = ColumnKind::Double;
        v.real = p.real;
        break;
    case SqlParam::Kind::Text:
        v.kind = ColumnKind::Text;
        v.text = p.text;
        break;
    }
    return v;
}

DbValue DbValue::OfLong(std::int64_t v)
{
    DbValue d;
    d.null = false;
    d.integer = v;
    return d;
}

std::string FormatDbTime(std::int64_t seconds)
{
    const std::tm tm = LocalTime(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

std::int64_t ParseDbTime(std::string_view text)
{
    // The form both engines return, read without the scanf machinery.
    auto digits = [&](size_t at, size_t n) {
        // Reads `n` digits from `at`, or gives -1 at the first character that is no digit: "03"
        // goes 0, then 0 * 10 + 3 = 3.
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    // The length is tested first, so the fixed positions up to 18 exist. "2024-03-05 07:08:09.5"
    // passes, because position 19 is the point, and its fraction is dropped.
    if (text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
        text[16] == ':' && (text.size() == 19 || text[19] == '.')) {
        const int f[] = {digits(0, 4), digits(5, 2), digits(8, 2), digits(11, 2), digits(14, 2), digits(17, 2)};
        if (f[0] >= 0 && f[1] >= 0 && f[2] >= 0 && f[3] >= 0 && f[4] >= 0 && f[5] >= 0)
            return FromLocalTime(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    // Other spellings come here. Year, month and day are enough: "2024-3-5" reads as midnight,
    // since the time fields start at 0. The copy into a string supplies the terminator sscanf
    // needs and a string_view may lack.
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (std::sscanf(std::string(text).c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3)
        return 0;
    return FromLocalTime(y, mo, d, h, mi, s);
}

void CStatementWatch::Executed(const std::string& sql)
{
    m_count.fetch_add(1, std::memory_order_relaxed);
    // Without an observer, statements on different connections do not wait for each other on the
    // lock.
    if (!m_observed.load(std::memory_order_acquire))
        return;
    // The observer is tested again under the lock, as it may have been removed since the flag was
    // read. The lock stays held during the call, so SetObserver waits for a running observer, and
    // an observer that ran a watched statement would lock the same mutex twice.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_observer)
        m_observer(sql);
}

void CStatementWatch::SetObserver(Observer observer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_observer = std::move(observer);
    m_observed.store(static_cast<bool>(m_observer), std::memory_order_release);
}

CStatement::CStatement(SQLHDBC dbc, Engine engine, const std::string& sql, CStatementWatch* watch)
    : m_engine(engine), m_sql(sql), m_watch(watch)
{
    if (!m_statement.Allocate(dbc))
        throw CDBException::FromHandle(SQL_HANDLE_DBC, dbc, "allocating a statement");
    SQLRETURN rc = SQLPrepare(m_statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(m_sql.c_str())), SQL_NTS);
    // On a throw the handle is freed with its member.
    if (!Succeeded(rc))
        throw CDBException::FromHandle(SQL_HANDLE_STMT, m_statement.get(), m_sql);
}

CStatement::~CStatement() = default;

void CStatement::Fail(const char* what)
{
    // The diagnostics are copied before the next call on this handle, which would clear them.
    // Closing the cursor then leaves the cached statement ready for another Execute.
    CDBException e = CDBException::FromHandle(SQL_HANDLE_STMT, m_statement.get(), std::string(what) + ": " + m_sql);
    SQLFreeStmt(m_statement.get(), SQL_CLOSE);
    throw e;
}

long long CStatement::Execute(const std::vector<DbValue>& params)
{
    // Counted before it runs, so a statement that fails is counted too.
    if (m_watch)
        m_watch->Executed(m_sql);
    // A statement from the cache may still have an open cursor, and bindings that point into the
    // buffers replaced below.
    SQLFreeStmt(m_statement.get(), SQL_CLOSE);
    SQLFreeStmt(m_statement.get(), SQL_RESET_PARAMS);
    // Sized once, before any binding: ODBC keeps the addresses of the values and indicators and
    // reads them at SQLExecute. Growing the vector inside the loop would move the buffers and
    // leave those addresses dangling.
    m_buffers.assign(params.size(), Buffer{});
    for (size_t i = 0; i < params.size(); ++i) {
        const DbValue& v = params[i];
        Buffer& b = m_buffers[i];
        // The defaults suit a 64-bit integer. Narrower integer kinds change just the SQL type and
        // still pass their value as 64 bits.
        SQLSMALLINT cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT;
        SQLPOINTER data = &b.integer;
        SQLULEN size = 0;
        SQLLEN bufferLength = 0;
        b.indicator = 0;
        switch (v.kind) {
        case ColumnKind::Long:
            sqlType = SQL_INTEGER;
            b.integer = v.integer;
            break;
        case ColumnKind::Short:
        case ColumnKind::Byte:
            sqlType = SQL_SMALLINT;
            b.integer = v.integer;
            break;
        case ColumnKind::BigInt: b.integer = v.integer; break;
        case ColumnKind::Bool:
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            b.bit = v.integer ? 1 : 0;
            data = &b.bit;
            break;
        case ColumnKind::Double:
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            b.real = v.real;
            data = &b.real;
            break;
        case ColumnKind::Date:
            // PostgreSQL gets a typed timestamp, SQLite the text form, whose fixed-width fields
            // from year to second sort in time order.
            if (m_engine == Engine::PostgreSQL) {
                const std::tm tm = LocalTime(v.integer);
                // A tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and
                // 2.
                b.stamp = {static_cast<SQLSMALLINT>(tm.tm_year + 1900),
                           static_cast<SQLUSMALLINT>(tm.tm_mon + 1),
                           static_cast<SQLUSMALLINT>(tm.tm_mday),
                           static_cast<SQLUSMALLINT>(tm.tm_hour),
                           static_cast<SQLUSMALLINT>(tm.tm_min),
                           static_cast<SQLUSMALLINT>(tm.tm_sec),
                           0};
                cType = SQL_C_TYPE_TIMESTAMP;
                sqlType = SQL_TYPE_TIMESTAMP;
                size = 19;
                data = &b.stamp;
                bufferLength = sizeof b.stamp;
            } else {
                b.text = v.null ? std::string() : FormatDbTime(v.integer);
                cType = SQL_C_CHAR;
                sqlType = SQL_VARCHAR;
                size = 19;
                data = b.text.data();
                bufferLength = static_cast<SQLLEN>(b.text.size());
                b.indicator = bufferLength;
            }
            break;
        case ColumnKind::Text:
        case ColumnKind::Memo:
            b.text = v.text;
            cType = SQL_C_CHAR;
            sqlType = v.kind == ColumnKind::Memo ? SQL_LONGVARCHAR : SQL_VARCHAR;
            // Some drivers refuse a column size of 0, so empty text declares 1; the indicator
            // still gives its true length, 0.
            size = b.text.empty() ? 1 : b.text.size();
            data = b.text.data();
            bufferLength = static_cast<SQLLEN>(b.text.size());
            b.indicator = bufferLength;
            break;
        }
        // Must follow the switch, which has set the indicator to 0 or to the text's length.
        if (v.null)
            b.indicator = SQL_NULL_DATA;
        SQLRETURN rc = SQLBindParameter(m_statement.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType,
                                        sqlType, size, 0, data, bufferLength, &b.indicator);
        if (!Succeeded(rc))
            Fail("binding a parameter");
    }
    SQLRETURN rc = SQLExecute(m_statement.get());
    if (rc == SQL_NO_DATA)
        return 0;  // a searched UPDATE or DELETE that matched nothing
    if (!Succeeded(rc))
        Fail("executing");
    // Result columns, not the SQL verb, tell a query apart: an INSERT that returns its key also
    // gives -1 and keeps its cursor open for Fetch.
    SQLSMALLINT columns = 0;
    SQLNumResultCols(m_statement.get(), &columns);
    if (columns > 0)
        return -1;
    SQLLEN count = 0;
    SQLRowCount(m_statement.get(), &count);
    SQLFreeStmt(m_statement.get(), SQL_CLOSE);
    return count;
}

void CStatement::ReadColumn(SQLUSMALLINT index, DbValue& v)
{
    SQLLEN indicator = 0;
    SQLRETURN rc;
    // `kind` must be set by the caller. The rest is cleared because Fetch reuses the row, which
    // may hold the previous row's values.
    v.null = false;
    v.integer = 0;
    v.real = 0;
    v.text.clear();
    switch (v.kind) {
    case ColumnKind::Long:
    case ColumnKind::Short:
    case ColumnKind::Byte:
    case ColumnKind::BigInt: {
        SQLBIGINT n = 0;
        rc = SQLGetData(m_statement.get(), index, SQL_C_SBIGINT, &n, sizeof n, &indicator);
        v.integer = n;
        break;
    }
    case ColumnKind::Double:
        rc = SQLGetData(m_statement.get(), index, SQL_C_DOUBLE, &v.real, sizeof v.real, &indicator);
        break;
    case ColumnKind::Bool: {
        // Read as text: PostgreSQL describes booleans as characters unless told otherwise.
        char text[16] = {0};
        rc = SQLGetData(m_statement.get(), index, SQL_C_CHAR, text, sizeof text, &indicator);
        char c = text[0];
        // The first character decides: "1", "true", "yes" and "-1" give 1, while "0", "f" and an
        // empty text give 0.
        v.integer = (c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y' || c == '-') ? 1 : 0;
        break;
    }
    case ColumnKind::Date:
    case ColumnKind::Text:
    case ColumnKind::Memo: {
        char chunk[1024];
        for (;;) {
            rc = SQLGetData(m_statement.get(), index, SQL_C_CHAR, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!Succeeded(rc) || indicator == SQL_NULL_DATA)
                break;
            // The indicator tells how many bytes were left before this call, and a full chunk
            // holds 1023 plus the terminator. A text of 2500 bytes reports 2500, 1477 and 454, and
            // is appended as 1023 + 1023 + 454. SQL_NO_TOTAL means the driver cannot tell the
            // length, but the chunk is full.
            if (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk)) {
                v.text.append(chunk, sizeof chunk - 1);
                continue;  // more to come
            }
            v.text.append(chunk, static_cast<size_t>(indicator));
            break;
        }
        // Running out of data after the last chunk is the normal end of a long value, not a
        // failure.
        if (rc == SQL_NO_DATA)
            rc = SQL_SUCCESS;
        if (v.kind == ColumnKind::Date && indicator != SQL_NULL_DATA)
            v.integer = ParseDbTime(v.text);
        break;
    }
    default: rc = SQL_ERROR;
    }
    // Comes before the null test, since the indicator means something only after a successful
    // read.
    if (!Succeeded(rc))
        Fail("reading a column");
    if (indicator == SQL_NULL_DATA) {
        v.null = true;
        v.integer = 0;
        v.real = 0;
        v.text.clear();
    }
}

bool CStatement::Fetch(const std::vector<ColumnKind>& kinds, std::vector<DbValue>& row)
{
    SQLRETURN rc = SQLFetch(m_statement.get());
    // The cursor stays open at the end too; closing it is left to the caller.
    if (rc == SQL_NO_DATA)
        return false;
    if (!Succeeded(rc))
        Fail("fetching");
    row.resize(kinds.size());
    // `kinds` must follow the order of the query's columns. They are read from left to right
    // because some drivers allow SQLGetData in no other order.
    for (size_t i = 0; i < kinds.size(); ++i) {
        row[i].kind = kinds[i];
        ReadColumn(static_cast<SQLUSMALLINT>(i + 1), row[i]);
    }
    return true;
}

void CStatement::CloseCursor()
{
    // Unlike SQLCloseCursor, this is no error when no cursor is open.
    SQLFreeStmt(m_statement.get(), SQL_CLOSE);
}

CConnection::CConnection(SQLHENV env, const std::string& connectString)
{
    if (!m_connection.Allocate(env))
        throw CDBException::FromHandle(SQL_HANDLE_ENV, env, "allocating a connection");
    // Ten seconds, passed as an integer inside the pointer argument. It has to be set before
    // connecting to have an effect.
    SQLSetConnectAttr(m_connection.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(m_connection.get(), nullptr,
                                    reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectString.c_str())), SQL_NTS, out,
                                    sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(rc)) {
        // Copied before Reset frees the handle that holds the diagnostics. The exception is then
        // rebuilt with a masked message, as a driver's text may repeat parts of the connection
        // string.
        CDBException e = CDBException::FromHandle(SQL_HANDLE_DBC, m_connection.get(), "");
        m_connection.Reset();
        throw CDBException(MaskPassword(e.Message()), e.SqlState(), e.NativeError());
    }
    char name[64] = {0};
    SQLSMALLINT nameLength = 0;
    SQLGetInfo(m_connection.get(), SQL_DBMS_NAME, name, sizeof name, &nameLength);
    if (std::strstr(name, "PostgreSQL"))
        m_engine = Engine::PostgreSQL;
    else if (std::strstr(name, "SQLite"))
        m_engine = Engine::SQLite;
    else {
        // The link is already open here, and a constructor that throws does not get its destructor
        // run, so it must disconnect itself.
        SQLDisconnect(m_connection.get());
        m_connection.Reset();
        throw CDBException(std::string("Unsupported database engine '") + name + "'", "HY000");
    }
}

CConnection::~CConnection()
{
    // Statements go first: SQLDisconnect drops the statement handles of the connection, and
    // freeing them afterwards would use dead handles.
    m_cache.clear();
    if (m_connection)
        SQLDisconnect(m_connection.get());  // the member frees the handle
}

void CConnection::NoteError(const std::string& sqlState)
{
    // Matches only at the start of the text: "08S01" marks the link broken, "HY008" does not.
    if (sqlState.rfind("08", 0) == 0) {
        m_broken = true;
        return;
    }
    // psqlODBC reports the first statement on a link the server has closed as HY000 ("server
    // closed the connection unexpectedly"); the connection itself knows it is dead by then.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (m_connection.get() != SQL_NULL_HDBC &&
        Succeeded(SQLGetConnectAttr(m_connection.get(), SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr)) &&
        dead == SQL_CD_TRUE)
        m_broken = true;
}

CStatement& CConnection::Prepared(const std::string& sql)
{
    auto found = m_cache.find(sql);
    if (found != m_cache.end())
        return *found->second;
    // Makes room by dropping the statement prepared longest ago; a hit above does not renew its
    // place. A reference returned earlier for that text dies with it, so callers should not keep
    // one across further calls. m_cache and m_order must hold the same texts.
    if (m_cache.size() >= kStatementCacheSize) {
        m_cache.erase(m_order.front());
        m_order.pop_front();
    }
    // If preparing throws, neither container has changed. The watch is handed over here, so a
    // later Watch does not reach statements already kept.
    auto statement = std::make_unique<CStatement>(m_connection.get(), m_engine, sql, m_watch);
    CStatement& ref = *statement;
    m_cache.emplace(sql, std::move(statement));
    m_order.push_back(sql);
    return ref;
}

long long CConnection::Execute(const std::string& sql, const std::vector<DbValue>& params)
{
    try {
        CStatement& s = Prepared(sql);
        long long count = s.Execute(params);
        // A negative count means a query, whose rows nobody will fetch here.
        if (count < 0)
            s.CloseCursor();
        return count;
    } catch (const CDBException& e) {
        NoteError(e.SqlState());
        throw;
    }
}

void CConnection::Begin()
{
    // ODBC has no call to begin: with autocommit off, the next statement opens the transaction.
    if (!Succeeded(SQLSetConnectAttr(m_connection.get(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        throw CDBException::FromHandle(SQL_HANDLE_DBC, m_connection.get(), "starting a transaction");
    m_inTransaction = true;
}

void CConnection::Commit()
{
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), SQL_COMMIT);
    if (!Succeeded(rc)) {
        // Copied before Rollback, whose calls on the same handle would replace the diagnostics.
        CDBException e = CDBException::FromHandle(SQL_HANDLE_DBC, m_connection.get(), "committing");
        NoteError(e.SqlState());
        Rollback();
        throw e;
    }
    m_inTransaction = false;
    SQLSetConnectAttr(m_connection.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void CConnection::Rollback()
{
    m_inTransaction = false;
    // Has to precede the return to autocommit, because switching that on commits whatever is still
    // open. Failures here are not reported, so Commit can still throw its own error.
    SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), SQL_ROLLBACK);
    SQLSetConnectAttr(m_connection.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

std::int64_t CConnection::LastInsertRowId()
{
    // SQLite keeps this value per connection, so inserts on other connections do not disturb it;
    // it is 0 before the first insert.
    CStatement& s = Prepared("SELECT last_insert_rowid()");
    s.Execute({});
    std::vector<DbValue> row;
    std::int64_t id = 0;
    if (s.Fetch({ColumnKind::BigInt}, row))
        id = row[0].integer;
    s.CloseCursor();
    return id;
}
