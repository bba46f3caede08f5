#include "tree/EntryMoving.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "tree/EntryAdding.h"

namespace {

// Deeper than any tree an operator builds; a Parent loop in a damaged table ends here.
constexpr int kMaxDepth = 4096;

}  // namespace

bool IsWithinEntry(std::int32_t directory, std::int32_t ancestor)
{
    CDBPathFind walk;
    for (int depth = 0; directory != 0 && depth < kMaxDepth; ++depth) {
        if (directory == ancestor)
            return true;
        if (!walk.OpenById(directory))
            return false;
        directory = walk.m_Parent.Value();
    }
    return false;
}

MoveOrLinkOutcome CEntryMoving::MoveOrLinkEntry(std::int32_t targetDirectory, std::int32_t sourceId, MoveOrLink how)
{
    MoveOrLinkOutcome outcome;
    if (targetDirectory == 0 || targetDirectory == sourceId)
        return outcome;
    try {
        // Only into a directory; a link row holds nothing of its own.
        CDBFile target;
        if (!target.OpenById(targetDirectory) || !target.m_Directory.Value() || target.m_Link.Value() != 0)
            return outcome;
        target.Close();
        CDBFile source;
        if (!source.OpenById(sourceId))
            return outcome;
        const std::string name = source.m_Name.Value();
        // A user's root (no name) belongs to its user, not inside another directory.
        if (name.empty() && source.m_Parent.Value() == 0)
            return outcome;
        const bool isLink = source.m_Link.Value() != 0;
        // Already there: a move would change nothing. A link is refused by its name, unless the
        // operator gives it another in its sheet; a drop, which asks first, does nothing.
        if (source.m_Parent.Value() == targetDirectory && how != MoveOrLink::Link)
            return outcome;
        source.Close();
        if (how == MoveOrLink::Ask) {
            switch (m_op.Ask("Create a link?", OperatorButtons::YesNoCancel, OperatorAnswer::Yes)) {
            case OperatorAnswer::Yes: how = MoveOrLink::Link; break;
            case OperatorAnswer::No: how = MoveOrLink::Move; break;
            default: return outcome;
            }
        }
        if (how == MoveOrLink::Link) {
            const std::int32_t link = CEntryAdding(m_op, m_sheets).AddEntry(targetDirectory, name, "", sourceId, 0);
            if (link != 0) {
                CDBPathFind added;
                added.OpenById(link);
                outcome = {MoveOrLinkOutcome::Done::Linked, link, added.IsEOF() ? name : added.m_Name.Value(), true};
            }
            return outcome;
        }
        // Below itself the subtree would leave every root and be lost to every user.
        if (IsWithinEntry(targetDirectory, sourceId))
            return outcome;
        if (EntryExists(targetDirectory, name)) {
            m_op.Tell("Entry already exists.", OperatorIcon::Warning);
            return outcome;
        }
        MoveEntry(sourceId, targetDirectory);
        return {MoveOrLinkOutcome::Done::Moved, sourceId, name, isLink};
    } catch (const CDBException& e) {
        m_op.Tell(e.Message(), OperatorIcon::Error);
        return MoveOrLinkOutcome{};
    }
}

bool CEntryMoving::MoveUserToGroup(std::int32_t userId, std::int32_t groupId)
{
    try {
        CDBUser user;
        user.OpenById(userId);
        CDBGroup group;
        group.OpenById(groupId);
        if (user.IsEOF() || group.IsEOF())
            return false;
        if (user.m_Domain.Value() != group.m_Domain.Value()) {
            m_op.Tell("Users may not be moved between domains.", OperatorIcon::Warning);
            return false;
        }
        user.Edit();
        user.m_Group = groupId;
        user.Update();
        return true;
    } catch (const CDBException& e) {
        m_op.Tell(e.Message(), OperatorIcon::Error);
        return false;
    }
}
