/*
 * Deletes domains, groups, users, links, directory trees and files together with the rows that
 * depend on them. Each method asks the operator, does its work through the query helpers and
 * returns true only when the deletion ran; refusals and database errors are told to the operator
 * and return false. A directory tree goes through a list in the database: it is cleared, filled
 * with the ids of the whole branch, checked for links, and then used to delete.
 */
#include "tree/DeletionCascades.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/ReservedNames.h"
#include "tree/PhysicalRemoval.h"
#include "tree/SelectedEntries.h"

#include <algorithm>

namespace {

// Deeper than any real tree; ends the walk should Parent values ever form a cycle.
constexpr int kMaxTreeDepth = 1000;

// Records the directory itself first and then descends into its children. All levels write through
// the one temp record, but each opens its own child list. The start has depth 0; a directory at
// depth 1000 is still recorded, but its children are not read.
void CollectBelow(std::int32_t id, CTempDirUsage& temp, int depth)
{
    temp.AddNew();
    temp.m_ID = id;
    temp.Update();
    if (depth >= kMaxTreeDepth)
        return;
    CDBDirList below;
    below.Open(ChildrenOf(id));
    for (; !below.IsEOF(); below.MoveNext())
        CollectBelow(below.m_ID, temp, depth + 1);
}

}  // namespace

// Returns false so that a caller can tell the operator and leave in one statement.
bool CDeletionCascades::Refuse(const char* text)
{
    m_op.Tell(text, OperatorIcon::Warning);
    return false;
}

bool CDeletionCascades::Failed(const CDBException& e)
{
    m_op.Tell(e.Message(), OperatorIcon::Error);
    return false;
}

bool CDeletionCascades::DeleteDomain(std::int32_t domainId)
{
    try {
        CDBHome home;
        if (!home.OpenById(domainId))
            return false;  // already gone
        if (home.m_Name == "Default")
            return Refuse("Cannot delete the default domain.");
        // No is the default answer here, while the questions for groups, users and links default
        // to the answer that deletes.
        if (m_op.Ask("EXTREME WARNING! This will delete all database records related to the domain.  Physical "
                     "files will not be deleted.  Are you really sure?",
                     OperatorButtons::YesNo, OperatorAnswer::No, OperatorIcon::Question) != OperatorAnswer::Yes)
            return false;
        home.Delete();
        DeleteDomainRows(domainId);
        return true;
    } catch (const CDBException& e) {
        return Failed(e);
    }
}

bool CDeletionCascades::DeleteGroup(std::int32_t groupId)
{
    try {
        CDBGroup group;
        if (!group.OpenById(groupId))
            return false;
        if (group.m_Name.Value() == kSystemGroup)
            return Refuse("Can't delete the system group.");
        if (m_op.Ask("Deleting group.  Users will be assigned to the system group. Are you sure you want to do this?",
                     OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorIcon::Question) != OperatorAnswer::Yes)
            return false;
        // The system group is looked up in the deleted group's own domain. Members move before the
        // row goes, so no user is left pointing at a missing group.
        const std::int32_t systemGroup = GetSystemGroupId(group.m_Domain.Value());
        // Shared directories and Site List rows keep the deleted group's ID.
        MoveGroupMembers(groupId, systemGroup);
        DeleteGroupRow(groupId);
        return true;
    } catch (const CDBException& e) {
        return Failed(e);
    }
}

bool CDeletionCascades::DeleteUser(std::int32_t userId)
{
    try {
        CDBUser user;
        if (!user.OpenById(userId))
            return false;
        // Checks the stored login, before the operator is asked anything.
        if (IsReservedLogin(user.m_Login.Value()))
            return Refuse("Can't delete the anonymous or system user.");
        if (m_op.Ask("Deleting User.  File records will be deleted, but the files will be left and must be deleted "
                     "manually.  Are you sure you want to do this?",
                     OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorIcon::Question) != OperatorAnswer::Yes)
            return false;
        // The file records are found by their owner's id, so they go before the user's row.
        DeleteFilesOf(userId);
        DeleteUserRow(userId);
        return true;
    } catch (const CDBException& e) {
        return Failed(e);
    }
}

bool CDeletionCascades::DeleteLink(std::int32_t linkId)
{
    try {
        if (m_op.Ask("Really delete the link?", OperatorButtons::OkCancel, OperatorAnswer::Ok,
                     OperatorIcon::Question) != OperatorAnswer::Ok)
            return false;
        DeleteFileRow(linkId);
        return true;
    } catch (const CDBException& e) {
        return Failed(e);
    }
}

bool CDeletionCascades::DeleteDirectoryTree(std::int32_t directoryId)
{
    try {
        const DeletionConfirmation answer = m_prompts.ConfirmDeletion("Deleting directory or directories");
        if (!answer.confirmed)
            return false;
        // Ids left from an earlier run would otherwise be deleted along with this branch.
        ClearDeletionList();
        {
            CDBFile directory;
            if (!directory.OpenById(directoryId))
                return false;
            // User roots and group-shared directories alike.
            if (directory.m_Parent == 0)
                return Refuse("Cannot delete the root directory of the domain.");
        }
        {
            // The block ends the life of the temp record before the list is queried below.
            CTempDirUsage temp;
            temp.Open();
            CollectDirectoryIds(directoryId, temp);
        }
        CDBDirUse usage;
        usage.Open();
        // No link points into the branch, so no second question is needed.
        if (usage.IsEOF()) {
            RemoveCollectedDirectories(answer.deletePhysicalFiles);
            return true;
        }
        // The rows are copied and the query closed before the dialog waits for the operator. Up to
        // this point only the list has changed, so a refusal leaves the directories as they were.
        std::vector<LinkInUse> links;
        for (; !usage.IsEOF(); usage.MoveNext())
            links.push_back({usage.m_Name.Value(), usage.m_Login.Value()});
        usage.Close();
        if (!m_prompts.ConfirmLinksInUse(links))
            return false;
        RemoveCollectedDirectories(answer.deletePhysicalFiles);
        DeleteLinksToListedEntries();
        return true;
    } catch (const CDBException& e) {
        return Failed(e);
    }
}

void CollectDirectoryIds(std::int32_t id, CTempDirUsage& temp)
{
    CollectBelow(id, temp, 0);
}

void RemoveCollectedDirectories(bool deletePhysicalFiles)
{
    // The query lists the deepest directories first, so a folder emptied below is gone by the
    // time its parent's turn comes.
    CDBDirsToKill directories;
    directories.Open();
    for (; !directories.IsEOF(); directories.MoveNext()) {
        const std::string path = directories.m_Path;
        // The loop passes over a directory without a path, but its id stays in the list for
        // DeleteListedEntries.
        if (path.empty())
            continue;
        CDBFile files;
        files.Open(PlainFilesIn(directories.m_ID.Value()));
        for (; !files.IsEOF(); files.MoveNext()) {
            // The name comes from the record, so the disk file goes before the record does.
            if (deletePhysicalFiles)
                RemovePhysicalFile(path, files.m_Name);
            files.Delete();
        }
        // Comes after the loop over the files, when the folder's recorded files have been dealt
        // with.
        if (deletePhysicalFiles)
            RemovePhysicalFolder(path);
    }
    DeleteListedEntries();
}

bool CDeletionCascades::DeleteFiles(std::int32_t directoryId, std::vector<std::int32_t> selected)
{
    try {
        const DeletionConfirmation answer = m_prompts.ConfirmDeletion("Delete file(s).");
        if (!answer.confirmed)
            return false;
        CDBFile file;
        file.OpenById(directoryId);
        // Taken while the record still stands on the directory, before it is handed on to walk the
        // entries.
        const std::string path = file.m_Path;
        ForEachSelectedEntry(file, directoryId, std::move(selected), [&](CDBFile& entry) {
            // As with a tree, the entry's name is needed for the disk file before its row is
            // deleted.
            if (answer.deletePhysicalFiles)
                RemovePhysicalFile(path, entry.m_Name);
            entry.Delete();
        });
        return true;
    } catch (const CDBException& e) {
        return Failed(e);
    }
}
