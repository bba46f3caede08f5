// tree: the entries a user's sessions see, and the Directories window's procedures on them.
#include "cli/Commands.h"
#include "cli/FlagSheets.h"
#include "cli/Names.h"
#include "cli/Outcome.h"
#include "cli/Table.h"
#include "db/Listing.h"
#include "db/TableRecords.h"
#include "ftp/ListingFormat.h"
#include "tree/DeletionCascades.h"
#include "tree/EntryAdding.h"
#include "tree/EntryMoving.h"
#include "tree/PathCreation.h"
#include "upkeep/ManualRefresh.h"
#include "upkeep/WindowlessStatus.h"

#include <ctime>

namespace {

// The user and the path a command works on; the path stays as typed, for use in messages.
struct Place {
    UserRef user;
    std::string vpath;
};

// Reads the first word unchecked, so ExpectWords(1, ...) must have been called before.
Place PlaceOf(const CArguments& a)
{
    return {FindUser(FindDomain(a.Required("domain")), a.Required("user")), a.Words()[0]};
}

// Starts from all rights and blanks those not set: 1,1,0,1,0,0,1,0,0 gives "rw-r--r--".
std::string Bits(const bool bits[9])
{
    std::string s = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (!bits[i])
            s[i] = '-';
    return s;
}

// Receives the rows of ReadDirectoryListing and gathers them in a table, which is rendered once
// the reading is over.
class CListingTable : public IListingSink {
public:
    CListingTable() : m_table(Columns()) {}
    // Drops the rows gathered so far, so a listing that begins again does not show them twice.
    void Restart() override { m_table = CTable(Columns()); }
    void Row(const ListingRow& r) override
    {
        // A link is tested for first, so that a link to a directory shows as "link". The time is
        // the plain number in JSON and a formatted date in the text form.
        m_table.Add({Text(std::string(r.name)),
                     Text(r.link        ? "link"
                          : r.directory ? "directory"
                                        : "file"),
                     Text(Bits(r.bits)), Text(std::string(r.owner)), Text(std::string(r.group)), Number(r.size),
                     m_json ? Number(r.modified) : Text(FormatListDate(r.modified, m_now))});
    }
    std::string Render(bool json) const { return m_table.Render(json); }
    void SetJson(bool json) { m_json = json; }

private:
    static std::vector<std::string> Columns()
    {
        return {"Name", "Type", "Flags", "Owner", "Group", "Size", "Modified"};
    }
    CTable m_table;
    bool m_json = false;
    // Taken once, so that all dates of one listing are formatted against the same moment.
    std::time_t m_now = std::time(nullptr);
};

void TreeLs(CArguments& a, CShellOperator&)
{
    a.ExpectWords(1, "tree ls VPATH --domain D --user LOGIN [--json]");
    const Place p = PlaceOf(a);
    CDBFile entry;
    // The whole row is read, since the directory flag, the link and the parent decide below what
    // is listed.
    FindEntry(p.user, p.vpath, &entry);
    if (!entry.m_Directory.Value())
        throw CRefusal("\"" + p.vpath + "\" is not a directory.");
    // A link lists its target's entries; a user's root also the directories its group shares.
    const std::int32_t listed = entry.m_Link.Value() != 0 ? entry.m_Link.Value() : entry.m_ID.Value();
    std::optional<std::int32_t> shared;
    // For an entry that has a parent, or whose size is negative, shared stays empty and no group
    // directories are asked for.
    if (entry.m_Parent.Value() == 0 && entry.m_Size.Value() >= 0)
        shared = entry.m_GroupID.Value();
    CListingTable table;
    // Must come before the reading: Row chooses the form of the date as each row arrives.
    table.SetJson(a.Has("json"));
    ReadDirectoryListing(listed, shared, ListingColumns::Long, table);
    Print(table.Render(a.Has("json")));
}

void TreeRm(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "tree rm VPATH --domain D --user LOGIN [--remove-files] --yes");
    const Place p = PlaceOf(a);
    CDBFile entry;
    const std::int32_t id = FindEntry(p.user, p.vpath, &entry);
    // Passes the deletion's questions to op, so --yes decides them. It is declared before
    // cascades, which is built on it.
    CFlagDeletionPrompts prompts(op, a.Has("remove-files"));
    CDeletionCascades cascades(op, prompts);
    bool done = false;
    // The link is tested before the directory flag, because the row of a link can carry both.
    // Taken as a directory, it would go to DeleteDirectoryTree instead of DeleteLink.
    if (entry.m_Link.Value() != 0)
        done = cascades.DeleteLink(id);
    else if (entry.m_Directory.Value())
        done = cascades.DeleteDirectoryTree(id);
    else
        done = cascades.DeleteFiles(entry.m_Parent.Value(), {id});
    op.ThrowIfNotDone(done);
}

// The refresh the window's options start with: subdirectories, purging and adding on.
void RefreshNew(std::int32_t id, CShellOperator& op)
{
    // The callback stands in for the options window: it changes nothing and returns true to go
    // ahead.
    const std::optional<RefreshOutcome> outcome = ManualRefresh(
        id, [](RefreshOptions&) { return true; }, RunRefreshWithoutWindow);
    // No outcome at all counts as not done, the same as a cancelled one.
    op.ThrowIfNotDone(outcome && !outcome->cancelled);
}

// Common part of tree add and tree share. The first passes a parent directory and 0 as the group,
// the second 0 as the parent and the group's id.
void AddFolder(CArguments& a, CShellOperator& op, std::int32_t parent, std::int32_t sharedGroup)
{
    const std::string folder = a.Words()[0];
    // Refused before op or the adding is involved. A relative path would depend on the directory
    // the shell happens to be in.
    if (folder.empty() || folder[0] != '/')
        throw CRefusal("\"" + folder + "\": give the folder as an absolute path.");
    // --name wins; without it the name is derived from the folder's path.
    const std::string name = a.Value("name").value_or(DroppedFolderName(folder));
    // "Path does not exist.  Create?" is answered by --create.
    op.AnswerYes(a.Has("create"), "--create");
    // Without edits, a sheet that the adding shows is accepted with the values it came with.
    CFlagPropertySheets sheets({}, {});
    const std::int32_t id = CEntryAdding(op, sheets).AddEntry(parent, name, folder, 0, sharedGroup);
    // Throws when no entry was made, so the refresh below never runs with an id of 0.
    op.ThrowIfNotDone(id != 0);
    if (a.Has("refresh"))
        RefreshNew(id, op);
}

void TreeAdd(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "tree add FOLDER --domain D --user LOGIN [--at VPATH] [--name NAME] [--create] [--refresh]");
    const UserRef user = FindUser(FindDomain(a.Required("domain")), a.Required("user"));
    // Without --at the folder goes directly into the user's root.
    const std::string at = a.Value("at").value_or("/");
    CDBFile parent;
    FindEntry(user, at, &parent);
    // A link is turned down here even if it leads to a directory, unlike in tree ls and in the
    // --to of move and link, which go on to its target.
    if (!parent.m_Directory.Value() || parent.m_Link.Value() != 0)
        throw CRefusal("\"" + at + "\" is not a directory.");
    AddFolder(a, op, parent.m_ID.Value(), 0);
}

// No user is involved: the entry has no parent and is tied to the group's id instead.
void TreeShare(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "tree share FOLDER --domain D --group G [--name NAME] [--create] [--refresh]");
    const std::int32_t group = FindGroup(FindDomain(a.Required("domain")), a.Required("group"));
    AddFolder(a, op, 0, group);
}

// Serves both tree link and tree move; the lambdas in the command table choose which by the last
// argument.
void MoveOrLinkCommand(CArguments& a, CShellOperator& op, MoveOrLink how)
{
    a.ExpectWords(1, how == MoveOrLink::Link ? "tree link VPATH --to VPATH --domain D --user LOGIN"
                                             : "tree move VPATH --to VPATH --domain D --user LOGIN");
    const Place p = PlaceOf(a);
    // Only the id is needed, so no row is read. A source that is itself a link is not followed:
    // the link's own id is passed on.
    const std::int32_t source = FindEntry(p.user, p.vpath);
    const std::string to = a.Required("to");
    CDBFile target;
    FindEntry(p.user, to, &target);
    if (!target.m_Directory.Value())
        throw CRefusal("\"" + to + "\" is not a directory.");
    // Into a link is into its target, as a session's upload goes.
    const std::int32_t directory = target.m_Link.Value() != 0 ? target.m_Link.Value() : target.m_ID.Value();
    CFlagPropertySheets sheets({}, {});
    const MoveOrLinkOutcome outcome = CEntryMoving(op, sheets).MoveOrLinkEntry(directory, source, how);
    // When a warning or error has already been told, this text is skipped and the line below
    // throws an empty refusal, so the operator does not get a second reason.
    if (outcome.done == MoveOrLinkOutcome::Done::Nothing && !op.Refused())
        // The entry itself, its own subtree, a user's root, or already there.
        throw CRefusal("\"" + to + "\" cannot take \"" + p.vpath + "\": nothing was done.");
    op.ThrowIfNotDone(outcome.done != MoveOrLinkOutcome::Done::Nothing);
}

}  // namespace

const std::vector<CommandDef>& TreeCommands()
{
    // Built on the first call and kept, so references and pointers to its entries stay valid for
    // the help texts. Each usage text is repeated in its handler's ExpectWords call, and the flags
    // a handler reads should be listed among its options here, so a new flag means changing all
    // three places.
    static const std::vector<CommandDef> commands{
        {"tree",
         "ls",
         "tree ls VPATH --domain D --user LOGIN [--json]",
         "the entries of a directory as the user's sessions list them",
         {kDomain, kUser, kJson},
         true,
         TreeLs},
        {"tree",
         "add",
         "tree add FOLDER --domain D --user LOGIN [--at VPATH] [--name NAME] [--create] [--refresh]",
         "maps a folder on disk as a directory of the user's tree (--create makes a missing folder, --refresh reads "
         "its files)",
         {kDomain, kUser, {"at", true}, {"name", true}, {"create"}, {"refresh"}},
         true,
         TreeAdd},
        {"tree",
         "share",
         "tree share FOLDER --domain D --group G [--name NAME] [--create] [--refresh]",
         "maps a folder as a directory the group's users see in their roots",
         {kDomain, {"group", true}, {"name", true}, {"create"}, {"refresh"}},
         true,
         TreeShare},
        {"tree",
         "link",
         "tree link VPATH --to VPATH --domain D --user LOGIN",
         "puts a link to the entry into the directory --to names",
         {kDomain, kUser, {"to", true}},
         true,
         [](CArguments& a, CShellOperator& op) { MoveOrLinkCommand(a, op, MoveOrLink::Link); }},
        {"tree",
         "move",
         "tree move VPATH --to VPATH --domain D --user LOGIN",
         "moves the entry into the directory --to names",
         {kDomain, kUser, {"to", true}},
         true,
         [](CArguments& a, CShellOperator& op) { MoveOrLinkCommand(a, op, MoveOrLink::Move); }},
        {"tree",
         "rm",
         "tree rm VPATH --domain D --user LOGIN [--remove-files] --yes",
         "deletes an entry: a file, a link, or a directory with everything below it",
         {kDomain, kUser, {"remove-files"}, kYes},
         true,
         TreeRm},
    };
    return commands;
}
