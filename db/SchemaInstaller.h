#pragma once
// Creates the tables, saved queries and fixed rows in an empty database. Only the borvane-db
// tool and the tests call this: the server never creates or alters tables.

#include "db/OdbcConnection.h"

#include <string>
#include <vector>

// Tables only a cluster of servers uses: outside the catalogue, so that a database made before
// them still counts as complete, but created and replaced with the rest.
extern const char* const kClusterTables[2];

// The schema script of an engine, as shipped in db/schema/.
const std::string& SchemaScript(Engine engine);

// The statements of a script: split at semicolons outside quotes, comments dropped.
std::vector<std::string> SplitStatements(const std::string& script);

// Names of the tables the database already holds (any, not only ours).
std::vector<std::string> ExistingTables(CConnection& connection);

// Creates the schema. Refuses (CDBException, SQLSTATE 42S01) a database that holds tables,
// unless `force`, which first drops our own queries and tables and leaves any others alone.
void InstallSchema(CConnection& connection, bool force);
