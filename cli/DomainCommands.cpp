// domain: the Directories window's Add Domain, the domain sheet and the domain's deletion.
#include "cli/Commands.h"
#include "cli/FlagSheets.h"
#include "cli/Names.h"
#include "cli/Table.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "tree/AddDomain.h"
#include "tree/DeletionCascades.h"
#include "tree/DomainProperties.h"

namespace {

// Shared by add and set; "name" is missing because only set takes it as an option.
const std::vector<OptionDef> kDomainFields{{"ip", true}, {"motd", true}, {"header", true}, {"footer", true}};

// Collects one edit for each option given, to be run when the sheet is shown. Options left out add
// nothing, so the domain keeps those values; --footer= adds an edit that empties the footer. Each
// lambda owns a copy of its text and does not depend on the arguments.
SheetEdits<DomainSheetValues> DomainEdits(const CArguments& a)
{
    SheetEdits<DomainSheetValues> edits;
    if (auto v = a.Value("name"))
        edits.push_back([v = *v](DomainSheetValues& d) { d.name = v; });
    if (auto v = a.Value("ip"))
        edits.push_back([v = *v](DomainSheetValues& d) { d.ip = v; });
    if (auto v = a.Value("motd"))
        edits.push_back([v = *v](DomainSheetValues& d) { d.motd = v; });
    if (auto v = a.Value("header"))
        edits.push_back([v = *v](DomainSheetValues& d) { d.textHeader = v; });
    if (auto v = a.Value("footer"))
        edits.push_back([v = *v](DomainSheetValues& d) { d.textFooter = v; });
    return edits;
}

void DomainList(CArguments& a, CShellOperator&)
{
    a.ExpectWords(0, "domain list [--json]");
    CTable table({"Name", "IP", "MOTD"});
    CDBHome home;
    // The order is part of the query handed to Open, so the domains are listed by id and not by
    // name.
    home.Open(CQuery().SortedBy(Order::Id));
    for (; !home.IsEOF(); home.MoveNext())
        table.Add({Text(home.m_Name.Value()), Text(home.m_IP.Value()), Text(home.m_MOTD.Value())});
    Print(table.Render(a.Has("json")));
}

void DomainAdd(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "domain add NAME [--ip A.B.C.D] [--motd TEXT]");
    SheetEdits<DomainSheetValues> edits = DomainEdits(a);
    // Placed first so that the name is set before the edits from the options.
    edits.insert(edits.begin(), [name = a.Words()[0]](DomainSheetValues& d) { d.name = name; });
    CFlagPropertySheets sheets({}, std::move(edits));
    // An empty result means that no domain was added and is reported as not done.
    op.ThrowIfNotDone(AddDomain(op, sheets).has_value());
}

void DomainSet(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "domain set NAME [--name NEW] [--ip A.B.C.D] [--motd TEXT]");
    // Looked up before the edits run, so the word is the present name even when --name gives a new
    // one.
    const DomainRef d = FindDomain(a.Words()[0]);
    CFlagPropertySheets sheets({}, DomainEdits(a));
    CDomainProperties(op, sheets).EditDomain(d.id);
    op.ThrowIfNotDone(true);
}

void DomainDelete(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "domain delete NAME --yes");
    const DomainRef d = FindDomain(a.Words()[0]);
    // The false keeps files on disk: ConfirmDeletion then returns false for their removal whatever
    // the answer.
    CFlagDeletionPrompts prompts(op, false);
    op.ThrowIfNotDone(CDeletionCascades(op, prompts).DeleteDomain(d.id));
}

}  // namespace

const std::vector<CommandDef>& DomainCommands()
{
    // Built once, on the first call. kDomainFields must already be initialised by then, so do not
    // call this from another file's static initialisation.
    static const std::vector<CommandDef> commands{
        {"domain",
         "list",
         "domain list [--json]",
         "every domain with its address and greeting",
         {kJson},
         true,
         DomainList},
        {"domain", "add", "domain add NAME [--ip A.B.C.D] [--motd TEXT] [--header TEXT] [--footer TEXT]",
         "adds a domain with its system group and its anonymous and system users", kDomainFields, true, DomainAdd},
        {"domain", "set", "domain set NAME [--name NEW] [--ip A.B.C.D] [--motd TEXT] [--header TEXT] [--footer TEXT]",
         "changes a domain's name, address, greeting or index texts",
         [] {
             // Adds "name" to a copy, leaving the list used by add unchanged.
             auto o = kDomainFields;
             o.push_back({"name", true});
             return o;
         }(),
         true, DomainSet},
        {"domain",
         "delete",
         "domain delete NAME --yes",
         "deletes a domain's every record (files on disk stay)",
         {kYes},
         true,
         DomainDelete},
    };
    return commands;
}
