// group: the Groups list's procedures, the "Group Settings" sheet filled from flags.
#include "accounts/GroupAdmin.h"
#include "accounts/GroupRows.h"
#include "accounts/SheetLimits.h"
#include "cli/Commands.h"
#include "cli/FlagSheets.h"
#include "cli/FlagValues.h"
#include "cli/Names.h"
#include "cli/Outcome.h"
#include "cli/Table.h"

namespace {

// Turns each --site value into a name and a state. The first bad one throws, and as the callers
// run this before AddGroup or EditGroup, none of the other changes is applied either.
std::vector<std::pair<std::string, bool>> SiteChanges(const CArguments& a)
{
    std::vector<std::pair<std::string, bool>> changes;
    for (const std::string& s : a.Values("site")) {
        // The split is at the first "=": "MSG=off" gives the name "MSG" and the value "off", while
        // "MSG=on=x" leaves "on=x", which OnOff turns down.
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos)
            throw CUsageError("--site takes ENTRY=on or ENTRY=off");
        const std::string name = s.substr(0, eq);
        const bool on = OnOff("site", s.substr(eq + 1));
        if (!IsSiteCommand(name))
            throw CRefusal("No SITE command \"" + name + "\".");
        changes.emplace_back(name, on);
    }
    return changes;
}

// Adds an edit only for a flag that was given, so a field without its flag keeps the value the
// sheet is shown. Names and lengths are checked here, while the list is built, not later when the
// sheet runs the edits.
SheetEdits<GroupSheetValues> GroupEdits(const CArguments& a)
{
    SheetEdits<GroupSheetValues> edits;
    if (auto v = a.Value("name")) {
        CheckNewName("group name", *v);
        // The lambda owns its copy of the checked text, because it runs after this function has
        // returned.
        edits.push_back([v = Limited("name", *v, GroupLimits::Name)](GroupSheetValues& g) { g.name = v; });
    }
    if (auto v = a.Value("comment"))
        edits.push_back([v = Limited("comment", *v, GroupLimits::Comment)](GroupSheetValues& g) { g.comment = v; });
    return edits;
}

void GroupList(CArguments& a, CShellOperator&)
{
    a.ExpectWords(0, "group list --domain D [--json]");
    // An unknown domain is refused here instead of printing an empty table. The rows are then
    // compared with the stored name in d, not with the text typed.
    const DomainRef d = FindDomain(a.Required("domain"));
    CTable table({"Name", "Domain", "Comment"});
    for (const GroupRow& r : LoadGroupRows())
        if (r.domain == d.name)
            table.Add({Text(r.name), Text(r.domain), Text(r.comment)});
    Print(table.Render(a.Has("json")));
}

void GroupAdd(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "group add NAME --domain D [--comment TEXT] [--site ENTRY=on|off ...]");
    const std::string name = a.Words()[0];
    CheckNewName("group name", name);
    // Called only for its check; the returned text is not needed, as name already holds it.
    Limited("name", name, GroupLimits::Name);
    const DomainRef d = FindDomain(a.Required("domain"));
    SheetEdits<GroupSheetValues> edits = GroupEdits(a);
    // The new name comes from the word, not from a flag: add has no --name option, so GroupEdits
    // brings at most the comment. Placed in front, the name is set before the other edits run.
    edits.insert(edits.begin(), [name](GroupSheetValues& g) { g.name = name; });
    CFlagGroupSheet sheet(std::move(edits), SiteChanges(a));
    GroupAdminSeams seams(op);
    // The seams keep only a pointer, so the sheet must stay alive until AddGroup has returned.
    seams.sheet = &sheet;
    op.ThrowIfNotDone(AddGroup(d.id, seams) != 0);
}

void GroupSet(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "group set NAME --domain D [--name NEW] [--comment TEXT] [--site ENTRY=on|off ...]");
    const DomainRef d = FindDomain(a.Required("domain"));
    const std::int32_t id = FindGroup(d, a.Words()[0]);
    CFlagGroupSheet sheet(GroupEdits(a), SiteChanges(a));
    GroupAdminSeams seams(op);
    seams.sheet = &sheet;
    // An empty result from EditGroup counts as not done.
    op.ThrowIfNotDone(EditGroup(id, seams).has_value());
}

void GroupDelete(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "group delete NAME --domain D --yes");
    const DomainRef d = FindDomain(a.Required("domain"));
    // Without --yes, op answers No to a question of the deletion, and ThrowIfNotDone then refuses
    // with that question's text.
    op.ThrowIfNotDone(DeleteGroup(op, FindGroup(d, a.Words()[0])));
}

}  // namespace

const std::vector<CommandDef>& GroupCommands()
{
    // Shared by add and set. It must stand before the commands table, whose initialiser reads it.
    static const std::vector<OptionDef> fields{kDomain, {"comment", true}, {"site", true, true}};
    static const std::vector<CommandDef> commands{
        {"group",
         "list",
         "group list --domain D [--json]",
         "the groups of a domain",
         {kDomain, kJson},
         true,
         GroupList},
        {"group", "add", "group add NAME --domain D [--comment TEXT] [--site ENTRY=on|off ...]",
         "adds a group (SITE MSG granted unless --site MSG=off)", fields, true, GroupAdd},
        {"group", "set", "group set NAME --domain D [--name NEW] [--comment TEXT] [--site ENTRY=on|off ...]",
         "renames a group, or changes its comment or SITE rights",
         [] {
             // Works on a copy, so that --name becomes an option of set without add gaining it
             // too.
             auto o = fields;
             o.push_back({"name", true});
             return o;
         }(),
         true, GroupSet},
        {"group",
         "delete",
         "group delete NAME --domain D --yes",
         "deletes a group; its users and files pass to the system group",
         {kDomain, kYes},
         true,
         GroupDelete},
    };
    return commands;
}
