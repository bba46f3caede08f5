#pragma once
// Moving an entry to another directory or linking it there, and moving a user to another
// group of its domain. No widgets: the operator is reached through IOperator, a new link's
// sheet through IPropertySheets.

#include "platform/Operator.h"
#include "tree/PropertySheets.h"

#include <cstdint>
#include <string>

enum class MoveOrLink {
    Ask,  // "Create a link?": Yes links, No moves, Cancel ends
    Move,
    Link,
};

struct MoveOrLinkOutcome {
    enum class Done { Nothing, Moved, Linked } done = Done::Nothing;
    // The moved entry, or the new link row.
    std::int32_t entryId = 0;
    std::string name;
    // Whether the entry now in the target directory is a link.
    bool isLink = false;
};

class CEntryMoving {
public:
    CEntryMoving(IOperator& op, IPropertySheets& sheets) : m_op(op), m_sheets(sheets) {}

    // Moves the entry `sourceId` into the directory `targetDirectory` (only its Parent
    // changes), or links it there through AddEntry. Does nothing when the target is the source
    // itself, for a move or a question when it already holds the source, and for a move into
    // the source's own subtree; refuses a move onto a name the
    // target already holds with "Entry already exists.". Nothing happens either when the target
    // is not a directory or the source is a user's root directory. A database error is told
    // and ends it.
    MoveOrLinkOutcome MoveOrLinkEntry(std::int32_t targetDirectory, std::int32_t sourceId, MoveOrLink how);

    // Puts the user into the group, when both are of one domain ("Users may not be moved
    // between domains." otherwise). Nothing else of the user or its entries changes. True when
    // the user's row was saved; a database error is told and ends it with false.
    bool MoveUserToGroup(std::int32_t userId, std::int32_t groupId);

private:
    IOperator& m_op;
    IPropertySheets& m_sheets;
};

// Whether `directory` is `ancestor` or lies below it by the Parent column. Throws CDBException.
bool IsWithinEntry(std::int32_t directory, std::int32_t ancestor);
