/*
 * Binds column arrays to an executed statement once, then has each fetch fill them with a whole
 * block of rows. The caller loops on Next until it gives 0 and, between calls, reads the rows
 * below the returned count through the accessors. These read the arrays that the next fetch writes
 * over, so a view taken from Text lasts only until the following Next. The driver holds pointers
 * into this object until the destructor unbinds them.
 */
#include "db/BlockFetch.h"

CBlockFetch::CBlockFetch(CStatement& statement, std::vector<Column> columns, std::size_t rows)
    : m_statement(statement), m_rows(rows)
{
    SQLHSTMT h = statement.Handle();
    SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    if (!Succeeded(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0)))
        statement.Failed("setting the block size");
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0);
    m_columns.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Bound& b = m_columns[i];
        b.shape = columns[i];
        b.indicators.assign(rows, 0);
        SQLRETURN rc;
        if (b.shape.text) {
            // One flat buffer, row r starting at r * width. The width counts the terminating zero,
            // so it must be at least 1.
            b.text.assign(rows * b.shape.width, '\0');
            rc = SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, b.text.data(),
                            static_cast<SQLLEN>(b.shape.width), b.indicators.data());
        } else {
            b.integers.assign(rows, 0);
            rc = SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), SQL_C_SBIGINT, b.integers.data(), sizeof(std::int64_t),
                            b.indicators.data());
        }
        if (!Succeeded(rc))
            statement.Failed("binding a column");
    }
}

CBlockFetch::~CBlockFetch()
{
    // The statement stays in its connection's cache for the next reader: as it was found.
    SQLHSTMT h = m_statement.Handle();
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_UNBIND);
    // The driver would otherwise write a later fetch's row count into a destroyed member.
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
}

std::size_t CBlockFetch::Next()
{
    if (m_done)
        return 0;
    m_fetched = 0;
    const SQLRETURN rc = SQLFetch(m_statement.Handle());
    if (rc == SQL_NO_DATA) {
        m_done = true;
        return 0;
    }
    // SUCCESS_WITH_INFO: a value was cut (01004), which Cut tells row by row.
    if (!Succeeded(rc))
        m_statement.Failed("fetching");
    if (m_fetched < m_rows)
        m_done = true;  // a short block is the last
    return static_cast<std::size_t>(m_fetched);
}

bool CBlockFetch::IsNull(std::size_t column, std::size_t row) const
{
    return m_columns[column].indicators[row] == SQL_NULL_DATA;
}

std::int64_t CBlockFetch::Integer(std::size_t column, std::size_t row) const
{
    const Bound& b = m_columns[column];
    return b.indicators[row] == SQL_NULL_DATA ? 0 : b.integers[row];
}

std::string_view CBlockFetch::Text(std::size_t column, std::size_t row) const
{
    const Bound& b = m_columns[column];
    const SQLLEN n = b.indicators[row];
    if (n == SQL_NULL_DATA)
        return {};
    // The indicator can exceed what was stored: with a width of 11, an indicator of 25 gives the
    // 10 characters that fit, one of 4 gives 4.
    const std::size_t room = b.shape.width - 1;
    const std::size_t length =
        (n == SQL_NO_TOTAL || n < 0 || static_cast<std::size_t>(n) > room) ? room : static_cast<std::size_t>(n);
    return {b.text.data() + row * b.shape.width, length};
}

bool CBlockFetch::Cut(std::size_t column, std::size_t row) const
{
    const Bound& b = m_columns[column];
    const SQLLEN n = b.indicators[row];
    // A length equal to the width is already cut, as the terminator takes one byte: with a width
    // of 11, 10 fits and 11 does not.
    return b.shape.text && (n == SQL_NO_TOTAL || (n != SQL_NULL_DATA && static_cast<std::size_t>(n) >= b.shape.width));
}
