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

#include <ctime>

namespace {

struct Place {
    UserRef user;
    std::string vpath;
};

Place PlaceOf(const CArguments& a)
{
    return {FindUser(FindDomain(a.Required("domain")), a.Required("user")), a.Words()[0]};
}

std::string Bits(const bool bits[9])
{
    std::string s = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (!bits[i])
            s[i] = '-';
    return s;
}

class CListingTable : public IListingSink {
public:
    CListingTable() : m_table(Columns()) {}
    void Restart() override { m_table = CTable(Columns()); }
    void Row(const ListingRow& r) override
    {
        m_table.Add({Text(std::string(r.name)), Text(r.link ? "link" : r.directory ? "directory" : "file"),
                     Text(Bits(r.bits)), Text(std::string(r.owner)), Text(std::string(r.group)), Number(r.size),
                     m_json ? Number(r.modified) : Text(FormatListDate(r.modified, m_now))});
    }
    std::string Render(bool json) const { return m_table.Render(json); }
    void SetJson(bool json) { m_json = json; }

private:
    static std::vector<std::string> Columns() { return {"Name", "Type", "Flags", "Owner", "Group", "Size", "Modified"}; }
    CTable m_table;
    bool m_json = false;
    std::time_t m_now = std::time(nullptr);
};

void TreeLs(CArguments& a, CShellOperator&)
{
    a.ExpectWords(1, "tree ls VPATH --domain D --user LOGIN [--json]");
    const Place p = PlaceOf(a);
    CDBFile entry;
    FindEntry(p.user, p.vpath, &entry);
    if (!entry.m_Directory.Value())
        throw CRefusal("\"" + p.vpath + "\" is not a directory.");
    // A link lists its target's entries; a user's root also the directories its group shares.
    const std::int32_t listed = entry.m_Link.Value() != 0 ? entry.m_Link.Value() : entry.m_ID.Value();
    std::optional<std::int32_t> shared;
    if (entry.m_Parent.Value() == 0 && entry.m_Size.Value() >= 0)
        shared = entry.m_GroupID.Value();
    CListingTable table;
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
    CFlagDeletionPrompts prompts(op, a.Has("remove-files"));
    CDeletionCascades cascades(op, prompts);
    bool done = false;
    if (entry.m_Link.Value() != 0)
        done = cascades.DeleteLink(id);
    else if (entry.m_Directory.Value())
        done = cascades.DeleteDirectoryTree(id);
    else
        done = cascades.DeleteFiles(entry.m_Parent.Value(), {id});
    op.ThrowIfNotDone(done);
}

}  // namespace

const std::vector<CommandSpec>& TreeCommands()
{
    static const std::vector<CommandSpec> commands{
        {"tree", "ls", "tree ls VPATH --domain D --user LOGIN [--json]",
         "the entries of a directory as the user's sessions list them", {kDomain, kUser, kJson}, true, TreeLs},
        {"tree", "rm", "tree rm VPATH --domain D --user LOGIN [--remove-files] --yes",
         "deletes an entry: a file, a link, or a directory with everything below it",
         {kDomain, kUser, {"remove-files"}, kYes}, true, TreeRm},
    };
    return commands;
}
