#pragma once
// What a listing command prints: rows of named columns, as aligned text under a heading line,
// or with --json as one JSON array of objects whose keys are the column names.

#include <cstdint>
#include <string>
#include <vector>

struct Cell {
    std::string text;
    bool number = false;  // JSON: unquoted
};

inline Cell Text(std::string s)
{
    return {std::move(s), false};
}
inline Cell Number(std::int64_t n)
{
    return {std::to_string(n), true};
}

class CTable {
public:
    explicit CTable(std::vector<std::string> columns) : m_columns(std::move(columns)) {}
    void Add(std::vector<Cell> row) { m_rows.push_back(std::move(row)); }
    std::string Render(bool json) const;

private:
    std::vector<std::string> m_columns;
    std::vector<std::vector<Cell>> m_rows;
};

// A JSON string literal of UTF-8 text (bytes that are not UTF-8 become U+FFFD).
std::string JsonString(const std::string& text);
