// refresh, index, descriptions, report and log: the runs of the Directories window and the
// Reports menu, with their options windows' choices given as flags.
#include "cli/Commands.h"
#include "cli/FlagSheets.h"
#include "cli/Names.h"
#include "cli/Outcome.h"
#include "cli/Table.h"
#include "db/EntryPermissions.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "platform/LocalTime.h"
#include "upkeep/DescriptionCommands.h"
#include "upkeep/ManualRefresh.h"
#include "upkeep/ReportCommands.h"
#include "upkeep/WindowlessStatus.h"

#include <algorithm>
#include <ctime>
#include <deque>

namespace {

struct Directory {
    UserRef user;
    std::int32_t id = 0;
};

Directory DirectoryOf(const CArguments& a, const std::string& usage)
{
    a.ExpectWords(1, usage);
    const UserRef user = FindUser(FindDomain(a.Required("domain")), a.Required("user"));
    CDBFile entry;
    FindEntry(user, a.Words()[0], &entry);
    if (!entry.m_Directory.Value())
        throw CRefusal("\"" + a.Words()[0] + "\" is not a directory.");
    // A link's entries are its target's.
    return {user, entry.m_Link.Value() != 0 ? entry.m_Link.Value() : entry.m_ID.Value()};
}

// "rwxr-xr-x": owner, group, other.
void ApplyMode(const std::string& mode, RefreshOptions& o)
{
    static const char kLetters[] = "rwxrwxrwx";
    if (mode.size() != 9)
        throw CUsageError("--mode takes nine letters such as rwxr-xr-x");
    for (int i = 0; i < 9; ++i)
        if (mode[i] != kLetters[i] && mode[i] != '-')
            throw CUsageError("--mode takes nine letters such as rwxr-xr-x");
    SetPermissions(o, PermissionsOfMode(mode));
}

void Refresh(CArguments& a, CShellOperator& op)
{
    const Directory d = DirectoryOf(a, "refresh VPATH --domain D --user LOGIN [options]");
    RefreshOptions chosen;
    chosen.includeSubdirectories = a.Has("recurse");
    chosen.purge = a.Has("purge");
    chosen.addNew = !a.Has("no-add");
    chosen.includeHidden = a.Has("hidden");
    chosen.includeSystem = a.Has("system");
    if (auto owner = a.Value("owner")) {
        if (*owner != "system" && *owner != "directory")
            throw CUsageError("--owner takes system or directory");
        chosen.ownership = *owner == "system" ? NewOwnership::System : NewOwnership::DirectoryOwner;
    }
    if (auto mode = a.Value("mode"))
        ApplyMode(*mode, chosen);
    const std::optional<RefreshOutcome> outcome = ManualRefresh(
        d.id,
        [&](RefreshOptions& o) {
            o = chosen;
            return true;
        },
        RunRefreshWithoutWindow);
    op.ThrowIfNotDone(outcome && !outcome->cancelled);
}

void Index(CArguments& a, CShellOperator& op)
{
    const Directory d = DirectoryOf(a, "index VPATH --domain D --user LOGIN [--recurse] [--skip-blank]");
    const std::optional<IndexOptions> options = AskIndexOptions(op, d.id, [&](IndexOptions& o) {
        o.includeSubdirectories = a.Has("recurse");
        o.skipBlank = a.Has("skip-blank");
        return true;
    });
    if (options)
        RunBuildIndex(d.id, *options);
    op.ThrowIfNotDone(options.has_value());
}

void Descriptions(CArguments& a, CShellOperator& op)
{
    const Directory d = DirectoryOf(a, "descriptions VPATH --domain D --user LOGIN [options]");
    DescriptionOptions used;
    AddDescriptionsCommand(op, d.id, [&](DescriptionOptions& o) {
        o.updateOnlyBlank = !a.Has("all");
        o.includeSubdirectories = a.Has("recurse");
        o.useTxt = a.Has("txt");
        o.useDoc = a.Has("doc");
        o.useDescriptIon = a.Has("descript-ion");
        o.firstLineAsTitle = a.Has("first-line");
        used = o;
        return true;
    });
    op.ThrowIfNotDone(used.AnySource());
}

void Report(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "report users|files|tree|log --out FILE [--domain D] [--group G] [--user LOGIN]");
    static const std::pair<const char*, ReportKind> kKinds[] = {{"users", ReportKind::Users},
                                                                {"files", ReportKind::Files},
                                                                {"tree", ReportKind::Tree},
                                                                {"log", ReportKind::Log}};
    const auto kind =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return a.Words()[0] == k.first; });
    if (kind == std::end(kKinds))
        throw CUsageError("report users|files|tree|log");
    // The node the report keeps to, as if selected in the Directories window.
    SelectedNodes selected;
    if (auto domain = a.Value("domain")) {
        const DomainRef d = FindDomain(*domain);
        if (auto user = a.Value("user"))
            selected.user = FindUser(d, *user).id;
        else if (auto group = a.Value("group"))
            selected.group = FindGroup(d, *group);
        else
            selected.domain = d.id;
    } else if (a.Has("user") || a.Has("group")) {
        throw CUsageError("--user and --group need --domain");
    }
    const bool scoped = selected.domain || selected.group || selected.user;
    CFlagReportShell shell(a.Required("out"), scoped, a.Has("summaries"));
    RunReport(op, kind->second, selected, shell);
    op.ThrowIfNotDone(true);
}

std::string LocalText(std::int64_t when)
{
    return FormatLocalTime("%Y-%m-%d %H:%M:%S", when);
}

void Log(CArguments& a, CShellOperator&)
{
    a.ExpectWords(0, "log [--domain D] [--user LOGIN] [--last N] [--json]");
    CQuery rowsOf;
    if (auto domain = a.Value("domain")) {
        const DomainRef d = FindDomain(*domain);
        rowsOf = a.Has("user") ? OfUser(FindUser(d, *a.Value("user")).id) : InDomain(d.id);
    } else if (a.Has("user")) {
        throw CUsageError("--user needs --domain");
    }
    std::size_t last = 0;
    if (auto n = a.Value("last")) {
        try {
            last = std::stoul(*n);
        } catch (const std::exception&) {
            throw CUsageError("--last takes a number");
        }
    }
    CDBReportLog r;
    r.Open(rowsOf.SortedBy(Order::Id));
    std::deque<std::vector<Cell>> rows;
    const bool json = a.Has("json");
    for (; !r.IsEOF(); r.MoveNext()) {
        rows.push_back({Number(r.m_ID.Value()), json ? Number(r.m_TimeStamp.Value()) : Text(LocalText(r.m_TimeStamp)),
                        Text(r.m_Users1Login.Value()), Text(r.m_IP.Value()), Text(r.m_ActionListName.Value()),
                        Text(r.m_FilesName.Value()), Text(r.m_More.Value())});
        if (last && rows.size() > last)
            rows.pop_front();
    }
    CTable table({"ID", "When", "User", "IP", "Action", "File", "More"});
    for (auto& row : rows)
        table.Add(std::move(row));
    Print(table.Render(json));
}

}  // namespace

const std::vector<CommandDef>& UpkeepCommands()
{
    auto with = [](std::vector<OptionDef> more) {
        more.insert(more.begin(), {kDomain, kUser});
        return more;
    };
    static const std::vector<CommandDef> commands{
        {"refresh", "",
         "refresh VPATH --domain D --user LOGIN [--recurse] [--purge] [--no-add] [--hidden] [--system] "
         "[--owner system|directory] [--mode rwxr-xr-x]",
         "brings a directory's records in step with its folder on disk",
         with({{"recurse"}, {"purge"}, {"no-add"}, {"hidden"}, {"system"}, {"owner", true}, {"mode", true}}), true,
         Refresh},
        {"index", "", "index VPATH --domain D --user LOGIN [--recurse] [--skip-blank]",
         "writes index.txt into the directory's folder", with({{"recurse"}, {"skip-blank"}}), true, Index},
        {"descriptions", "",
         "descriptions VPATH --domain D --user LOGIN [--all] [--recurse] [--txt] [--doc] [--descript-ion] "
         "[--first-line]",
         "takes titles and descriptions from descript.ion and .txt/.doc files (blank ones only, unless --all)",
         with({{"all"}, {"recurse"}, {"txt"}, {"doc"}, {"descript-ion"}, {"first-line"}}), true, Descriptions},
        {"report",
         "",
         "report users|files|tree|log --out FILE [--domain D] [--group G] [--user LOGIN] [--summaries]",
         "writes a text report, of everything or of the domain, group or user given",
         {kDomain, kUser, {"group", true}, {"out", true}, {"summaries"}},
         true,
         Report},
        {"log",
         "",
         "log [--domain D] [--user LOGIN] [--last N] [--json]",
         "the activity log, oldest first",
         {kDomain, kUser, {"last", true}, kJson},
         true,
         Log},
    };
    return commands;
}
