#pragma once
// Which texts the database can hold byte for byte. SQLite keeps any bytes. A PostgreSQL
// database is UTF-8 and refuses anything else (and NUL): such a text can neither be stored
// there nor match a stored one, so callers turn it away before it reaches a statement.

#include <string_view>

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Whether the process's database can hold `text` as it is.
bool DatabaseCanStore(std::string_view text);
