#pragma once
// Deleting a domain, a group, a user, a link, a directory with everything below it, or files
// of the file list: each asks its own question, refuses the entries that must stay, and
// removes the dependent rows in a fixed order; disk files and folders only when asked to.
// No transactions: a failing statement leaves what the earlier ones did.
//
// A database error ends the procedure, is told to the operator, and the procedure returns
// false.

#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tree/DeletionPrompts.h"

#include <cstdint>
#include <vector>

class CDBException;

class CDeletionCascades {
public:
    CDeletionCascades(IOperator& op, IDeletionPrompts& prompts) : m_op(op), m_prompts(prompts) {}

    // Each is true when the rows were deleted (the windows then update their display).
    bool DeleteDomain(std::int32_t domainId);
    bool DeleteGroup(std::int32_t groupId);
    bool DeleteUser(std::int32_t userId);
    bool DeleteLink(std::int32_t linkId);
    bool DeleteDirectoryTree(std::int32_t directoryId);
    // The file list's Delete; true when the operator confirmed and the walk ran, so the list
    // removes the selected rows from its display.
    bool DeleteFiles(std::int32_t directoryId, std::vector<std::int32_t> selected);

private:
    bool Refuse(const char* text);
    bool Failed(const CDBException& e);

    IOperator& m_op;
    IDeletionPrompts& m_prompts;
};

// Appends `id` and then every directory below it, depth first, to TempDirUsage.
void CollectDirectoryIds(std::int32_t id, CTempDirUsage& temp);

// Deletes the file rows of every directory listed in TempDirUsage (and their disk files when
// asked), removes each emptied folder when asked, then the directory rows themselves.
void RemoveCollectedDirectories(bool deletePhysicalFiles);
