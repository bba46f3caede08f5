#pragma once
// Reads the rows of an executed query a block at a time into column arrays bound once, instead
// of asking the driver for every value of every row. For the long reads that print their rows.

#include "db/OdbcConnection.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CBlockFetch {
public:
    // Integer columns are read as 64-bit numbers; text columns (dates and booleans too, as the
    // drivers give them as text) into `width` bytes a row.
    struct Column {
        bool text = false;
        std::size_t width = 0;
    };

    // `statement` has been executed; the cursor is closed and the columns unbound at the end.
    CBlockFetch(CStatement& statement, std::vector<Column> columns, std::size_t rows);
    ~CBlockFetch();
    CBlockFetch(const CBlockFetch&) = delete;
    CBlockFetch& operator=(const CBlockFetch&) = delete;

    // The next block: how many rows it holds, 0 after the last. Throws CDBException.
    std::size_t Next();

    bool IsNull(std::size_t column, std::size_t row) const;
    std::int64_t Integer(std::size_t column, std::size_t row) const;   // 0 when null
    std::string_view Text(std::size_t column, std::size_t row) const;  // empty when null
    // True when the value did not fit its width (and Text holds only its start).
    bool Cut(std::size_t column, std::size_t row) const;

private:
    struct Bound {
        Column shape;
        std::vector<std::int64_t> integers;
        std::vector<char> text;
        std::vector<SQLLEN> indicators;
    };
    CStatement& m_statement;
    std::vector<Bound> m_columns;
    std::size_t m_rows;
    SQLULEN m_fetched = 0;
    bool m_done = false;
};
