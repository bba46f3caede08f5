#pragma once
// What the directory tree reads from the database: the domains when it opens, and one
// level of children when a node is first expanded. Each read gathers its rows before it
// returns, so a database error (CDBException) leaves nothing half read.

#include "tree/DirTreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

struct NodeRow {
    NodeKind kind = NodeKind::Directory;
    std::int32_t id = 0;
    std::string label;
};

// Every row of Home. The engines return unsorted rows in different orders; by ID they agree.
std::vector<NodeRow> ReadDomainNodes();

// The children of a node of that kind: a domain's groups; a group's users, then its shared
// directories; the subdirectories and links of a user's root directory, of a link's target,
// or of a directory.
std::vector<NodeRow> ReadChildNodes(NodeKind kind, std::int32_t id);

// The entry a link row points at; 0 when the row is gone.
std::int32_t LinkTarget(std::int32_t linkId);
