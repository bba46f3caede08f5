#include "upkeep/RefreshDirectory.h"

#include "db/EntryPermissions.h"
#include "db/NewEntry.h"
#include "db/Queries.h"
#include "db/StorableText.h"
#include "db/TableRecords.h"
#include "upkeep/DirectoryListing.h"
#include "upkeep/RefreshState.h"
#include "upkeep/WorkerQuestions.h"

#include <string>
#include <vector>

namespace {

// Nobody is asked once the window has closed: the worker stops at its next look anyway, and
// the window thread may by then be waiting for this worker to end.
OperatorAnswer Ask(const std::string& text, OperatorButtons buttons)
{
    if (!RefreshState().WindowOpen())
        return OperatorAnswer::Cancel;
    return AskFromWorker(text, buttons, OperatorAnswer::Ok, OperatorIcon::Warning);
}

bool SameAsEntry(const CDBFile& r, const ListingEntry& e)
{
    return r.m_Size.Value() == e.size && r.m_Created.Value() == e.created && r.m_Modified.Value() == e.modified;
}

// A directory record names a direct physical subdirectory of this one: its Path is the prefix
// and one more name. Compared with case, as Linux paths are.
bool IsDirectSubdirectory(const std::string& path, const std::string& prefix)
{
    return path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos;
}

// Step 8: update what changed, purge what has gone. False when the window closed.
bool WalkRecords(std::int32_t id, const RefreshParams& p, const std::string& prefix, std::vector<ListingEntry>& entries)
{
    bool go = true;
    CDBFile r;
    r.Open(ChildrenOf(id).SortedBy(Order::Name));
    while (go && !r.IsEOF()) {
        if (ListingEntry* e = FindEntry(entries, r.m_Name.Value())) {
            e->matched = true;
            if (!SameAsEntry(r, *e)) {
                r.Edit();
                r.m_Size = e->size;
                r.m_Created = e->created;
                r.m_Modified = e->modified;
                r.m_LastRead = e->accessed;
                r.Update();
            }
        } else if (p.purge && (!r.m_Directory.Value() || IsDirectSubdirectory(r.m_Path.Value(), prefix))) {
            // The record in hand goes even when the window has just closed.
            go = RefreshState().ShowItem("Deleting " + r.m_Name.Value());
            r.Delete();
        }
        r.MoveNext();
    }
    return go;
}

void AddRecord(std::int32_t id, const RefreshParams& p, const std::string& prefix, const ListingEntry& e)
{
    CRefreshState& state = RefreshState();
    CDBFile r;
    // A directory keeps its folder in Path; a file has no short alternate name here.
    StartNewEntry(r, {e.name, e.directory ? prefix + e.name : std::string(), id, p.domain, state.CurrentOwner(),
                      state.CurrentGroup(), e.directory, e.directory ? 0 : e.size, e.created, e.modified, e.accessed});
    EntryPermissions bits = PermissionsOf(p);
    bits.userWrite = bits.userWrite && !e.readOnly;  // a read-only file stays so for its owner
    SetRecordPermissions(r, bits);
    if (e.directory)
        state.NoteDirectoryAdded();
    r.Update();
}

// Step 9: records for the entries that have none. False when the window closed.
bool AddNewEntries(std::int32_t id, const RefreshParams& p, const std::string& prefix,
                   const std::vector<ListingEntry>& entries)
{
    for (const ListingEntry& e : entries) {
        // Nothing here carries a system attribute, so include system changes nothing. A name
        // the database cannot hold (not UTF-8, on PostgreSQL) is left out like a special file.
        if (e.matched || e.neverAdded || (e.hidden && !p.includeHidden) || !DatabaseCanStore(e.name))
            continue;
        const bool go = RefreshState().ShowItem("Adding " + e.name);
        AddRecord(id, p, prefix, e);
        if (!go)
            return false;
    }
    return true;
}

}  // namespace

bool RefreshDirectory(std::int32_t id)
{
    CRefreshState& state = RefreshState();
    const RefreshParams p = state.Params();
    std::string path;
    {
        CDBFile dir;
        if (!dir.OpenById(id)) {
            Ask("Missing database record " + std::to_string(id) + ".", OperatorButtons::Ok);
            return false;
        }
        path = dir.m_Path.Value();
        if (path.empty()) {
            Ask("Empty directory path found.", OperatorButtons::Ok);
            return false;
        }
        if (!state.ShowDirectory(path))
            return false;
        state.SetCurrentOwner(p.owner ? p.owner : dir.m_UserID.Value(), p.group ? p.group : dir.m_GroupID.Value());
    }

    std::string directory = path;
    if (directory.back() == '/')
        directory.pop_back();
    const std::string prefix = directory + "/";
    bool go = true;
    std::vector<ListingEntry> entries;
    // A Path of "/" leaves nothing to open once its slash is gone.
    if (!ListDirectory(directory.empty() ? "/" : directory, entries)) {
        go = Ask("The directory '" + directory + "' is invalid.", OperatorButtons::OkCancel) == OperatorAnswer::Ok;
    } else {
        go = WalkRecords(id, p, prefix, entries);
        if (go && p.addNew)
            go = AddNewEntries(id, p, prefix, entries);
    }

    if (go && p.includeSubdirectories) {
        // Links are directory records too, but with no Path of their own: their targets are
        // refreshed where they lie.
        CDBFile sub;
        sub.Open(RealSubdirectoriesOf(id));
        for (; !sub.IsEOF(); sub.MoveNext())
            if (!RefreshDirectory(sub.m_ID.Value()))
                return false;
    }
    return go;
}
