#pragma once
// What the database holds: the tables and saved queries with their columns, as the server
// names them. Record classes bind against it and the dialect resolves every name through it,
// so a misspelt name fails here instead of reaching an engine that might take it as a literal.

#include "platform/Text.h"

#include <string>
#include <string_view>
#include <vector>

enum class ColumnKind {
    Long,   // 32-bit signed
    Short,  // 16-bit signed, values 0 to 255
    Byte,   // 8-bit unsigned
    Bool,
    Date,  // seconds, local time, stored to the second
    Double,
    Text,    // at most 255 characters
    Memo,    // at most 2048 characters
    BigInt,  // 64-bit signed: file sizes and their sums
};

struct CatalogueColumn {
    std::string origin;    // table (or alias) the column comes from; the source itself for tables
    std::string name;      // the name the server writes, without qualifier
    std::string physical;  // the column's name in the database ("Files.Name" when a query has two Names)
    ColumnKind kind;
};

struct CatalogueSource {
    std::string name;  // exact, blanks and case included
    bool isView = false;
    bool readOnly = false;  // fixed data: the server never writes it
    bool hasKey = false;    // "ID" is a key assigned by the database
    std::vector<CatalogueColumn> columns;
};

const std::vector<CatalogueSource>& Catalogue();

// Case-insensitive; nullptr when the source is unknown.
const CatalogueSource* FindSource(std::string_view name);

// The columns of `source` that answer to `qualifier`.`name` (qualifier may be empty), compared
// without regard to case. Empty when none; more than one means the name is ambiguous.
std::vector<const CatalogueColumn*> MatchColumns(const CatalogueSource& source, std::string_view qualifier,
                                                 std::string_view name);

// Resolves a reference such as "Files.Name", "[Space Limit]" or "id" to one column, or throws
// CDBException naming it when it is unknown or ambiguous.
const CatalogueColumn& ResolveColumn(const CatalogueSource& source, std::string_view reference);
