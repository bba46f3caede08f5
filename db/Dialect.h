#pragma once
// Turns the server's filter, sort and statement texts into one engine's SQL.
// The texts are written as the server writes them everywhere: names bare and in any case, or
// in grave accents or brackets when they hold blanks or are reserved words; booleans as yes
// and no; text values as single-quoted literals. Every name is resolved against the schema
// catalogue and quoted exactly; an unknown or ambiguous name is refused with its name in the
// error. NULL sorts first ascending and last descending on every engine.

#include "db/SchemaCatalogue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Engine { SQLite, PostgreSQL };

struct SqlParam {
    enum class Kind { Integer, Real, Text } kind = Kind::Integer;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    bool operator==(const SqlParam&) const = default;
};

struct TranslatedSql {
    std::string sql;
    std::vector<SqlParam> params;  // in placeholder order; empty when literals stay inline
};

// Doubles every single quote, for pasting a text value between single quotes ('%s').
std::string SqlEscape(std::string_view value);

// printf-style composition of filter and statement texts ("id=%d", "name='%s'").
std::string SqlFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The literal-free shape of a filter or statement: every number and text literal replaced by a
// marker, their values in `params` in the order the bound translation expects. Two texts with
// one shape translate to the same SQL, so a translation can be reused with new values.
// False when the text is malformed (the translation then reports why).
bool ShapeOf(std::string_view text, std::string& shape, std::vector<SqlParam>& params);

class CDialect {
public:
    explicit CDialect(Engine engine) : m_engine(engine) {}

    Engine engine() const { return m_engine; }

    // "Exact Name" with any double quote doubled.
    std::string QuoteName(std::string_view name) const;

    // A WHERE condition on `source`. With bindLiterals, numbers and text literals become
    // placeholders and their values land in params, so equal shapes share one prepared statement.
    TranslatedSql Filter(const CatalogueSource& source, std::string_view filter, bool bindLiterals) const;

    // An ORDER BY list on `source`: names, each optionally followed by ASC or DESC.
    std::string Sort(const CatalogueSource& source, std::string_view sort) const;

    // A whole statement (UPDATE, DELETE, INSERT, or a SELECT); its names resolve against the
    // tables it names, innermost first.
    TranslatedSql Statement(std::string_view statement, bool bindLiterals) const;

private:
    Engine m_engine;
};
