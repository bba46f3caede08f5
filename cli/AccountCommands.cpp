// domain, group and user: the procedures of the Directories window and the account lists.
#include "accounts/GroupAdmin.h"
#include "accounts/GroupRows.h"
#include "accounts/NormaliseName.h"
#include "accounts/SheetLimits.h"
#include "accounts/UserAdmin.h"
#include "accounts/UserRows.h"
#include "cli/Commands.h"
#include "cli/FlagSheets.h"
#include "cli/Names.h"
#include "cli/Outcome.h"
#include "cli/Table.h"
#include "db/Dialect.h"
#include "db/TableRecords.h"
#include "tree/AddDomain.h"
#include "tree/DeletionCascades.h"
#include "tree/DomainProperties.h"

#include <cstdio>
#include <iostream>

namespace {

// Counts code points, not bytes. A UTF-8 continuation byte starts with the bits 10, so (c & 0xC0)
// gives 0x80 and it is skipped. "é" is the bytes C3 A9: C3 counts, A9 does not, and the result is
// 1.
std::size_t Characters(const std::string& utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// A text field: the sheet's box would stop the typing at its limit.
std::string Limited(const std::string& flag, const std::string& value, std::size_t limit)
{
    // A value of exactly the limit passes. Handing the value back lets a caller check and capture
    // it in one expression, so a text that is too long is refused while the edits are still being
    // built.
    if (Characters(value) > limit)
        throw CRefusal("--" + flag + " may not be longer than " + std::to_string(limit) + " characters.");
    return value;
}

// Turns the empty result of ParseWholeNumber into a refusal that names the flag and the range, so
// a caller gets either a number or an exception.
std::int64_t WholeNumber(const std::string& flag, const std::string& value, std::int64_t lo, std::int64_t hi)
{
    const std::optional<std::int64_t> n = ParseWholeNumber(value, lo, hi);
    if (!n)
        throw CRefusal("--" + flag + ": " + RangeMessage(lo, hi));
    return *n;
}

// The match is exact: "ON", "1" and an empty value are usage errors, so a slip in typing is not
// taken for off.
bool OnOff(const std::string& flag, const std::string& value)
{
    if (value == "on")
        return true;
    if (value == "off")
        return false;
    throw CUsageError("--" + flag + " takes on or off");
}

// ---- domains ----------------------------------------------------------------------------

const std::vector<OptionSpec> kDomainFields{{"ip", true}, {"motd", true}, {"header", true}, {"footer", true}};

// An option that was not given adds no edit, so the sheet keeps the value it was shown with. One
// given empty, as in --motd=, does add an edit and clears the text. The lambdas hold copies of the
// strings because they run later, inside the sheet.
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
    // The sort order has to be in place before Open for the rows to come out by id.
    home.m_strSort = "id";
    home.Open();
    for (; !home.IsEOF(); home.MoveNext())
        table.Add({Text(home.m_Name.Value()), Text(home.m_IP.Value()), Text(home.m_MOTD.Value())});
    Print(table.Render(a.Has("json")));
}

void DomainAdd(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "domain add NAME [--ip A.B.C.D] [--motd TEXT]");
    SheetEdits<DomainSheetValues> edits = DomainEdits(a);
    // The positional name goes in at the front, so it is set before the edits from the options
    // run.
    edits.insert(edits.begin(), [name = a.Words()[0]](DomainSheetValues& d) { d.name = name; });
    CFlagPropertySheets sheets({}, std::move(edits));
    op.ThrowIfNotDone(AddDomain(op, sheets).has_value());
}

// The domain is found by its present name and edited by id, so --name can rename it in the same
// run.
void DomainSet(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "domain set NAME [--name NEW] [--ip A.B.C.D] [--motd TEXT]");
    const DomainRef d = FindDomain(a.Words()[0]);
    CFlagPropertySheets sheets({}, DomainEdits(a));
    CDomainProperties(op, sheets).EditDomain(d.id);
    op.ThrowIfNotDone(true);
}

void DomainDelete(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "domain delete NAME --yes");
    const DomainRef d = FindDomain(a.Words()[0]);
    // With false here ConfirmDeletion answers no to removing files, even when the deletion itself
    // is confirmed.
    CFlagDeletionPrompts prompts(op, false);
    op.ThrowIfNotDone(CDeletionCascades(op, prompts).DeleteDomain(d.id));
}

// ---- groups -----------------------------------------------------------------------------

std::vector<std::pair<std::string, bool>> SiteChanges(const CArguments& a)
{
    std::vector<std::pair<std::string, bool>> changes;
    for (const std::string& s : a.Values("site")) {
        // Only the first = splits the pair. "MSG=off" gives eq 3, the name MSG and false;
        // "MSG=on=off" leaves "on=off", which OnOff rejects.
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos)
            throw CUsageError("--site takes ENTRY=on or ENTRY=off");
        const std::string name = s.substr(0, eq);
        const bool on = OnOff("site", s.substr(eq + 1));
        // The check belongs here because CFlagGroupSheet::Show passes over a name that matches no
        // entry. Without it a misspelt command would change nothing and raise no error.
        if (!IsSiteCommand(name))
            throw CRefusal("No SITE command \"" + name + "\".");
        // Repeats are kept in the order given and applied in that order, so after --site MSG=on
        // --site MSG=off the command is not granted.
        changes.emplace_back(name, on);
    }
    return changes;
}

// Shared by add and set. The option list of group add has no "name", so there the first branch
// stays idle and GroupAdd puts in the positional name itself.
SheetEdits<GroupSheetValues> GroupEdits(const CArguments& a)
{
    SheetEdits<GroupSheetValues> edits;
    if (auto v = a.Value("name")) {
        CheckNewName("group name", *v);
        edits.push_back([v = Limited("name", *v, GroupLimits::Name)](GroupSheetValues& g) { g.name = v; });
    }
    if (auto v = a.Value("comment"))
        edits.push_back([v = Limited("comment", *v, GroupLimits::Comment)](GroupSheetValues& g) { g.comment = v; });
    return edits;
}

void GroupList(CArguments& a, CShellOperator&)
{
    a.ExpectWords(0, "group list --domain D [--json]");
    const DomainRef d = FindDomain(a.Required("domain"));
    CTable table({"Name", "Domain", "Comment"});
    // Rows are matched on the name in the domain record that was found, not on the word typed
    // after --domain.
    for (const GroupRow& r : LoadGroupRows())
        if (r.domain == d.name)
            table.Add({Text(r.name), Text(r.domain), Text(r.comment)});
    Print(table.Render(a.Has("json")));
}

// Everything that can be refused in the arguments, from the name to the SITE pairs, is checked
// before AddGroup is called, so a bad flag does not leave a half-configured group behind.
void GroupAdd(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "group add NAME --domain D [--comment TEXT] [--site ENTRY=on|off ...]");
    const std::string name = a.Words()[0];
    CheckNewName("group name", name);
    // Called for its exception only; the returned text is not needed.
    Limited("name", name, GroupLimits::Name);
    const DomainRef d = FindDomain(a.Required("domain"));
    SheetEdits<GroupSheetValues> edits = GroupEdits(a);
    edits.insert(edits.begin(), [name](GroupSheetValues& g) { g.name = name; });
    CFlagGroupSheet sheet(std::move(edits), SiteChanges(a));
    GroupAdminSeams seams;
    // The seams hold a bare pointer to the local sheet, so the sheet must stay alive until
    // AddGroup has returned.
    seams.sheet = &sheet;
    // An id of 0 means that no group was added.
    op.ThrowIfNotDone(AddGroup(d.id, seams) != 0);
}

// The group is looked up by its present name inside the given domain before the sheet is built;
// --name only supplies the new name. An empty result from EditGroup counts as not done.
void GroupSet(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "group set NAME --domain D [--name NEW] [--comment TEXT] [--site ENTRY=on|off ...]");
    const DomainRef d = FindDomain(a.Required("domain"));
    const std::int32_t id = FindGroup(d, a.Words()[0]);
    CFlagGroupSheet sheet(GroupEdits(a), SiteChanges(a));
    GroupAdminSeams seams;
    seams.sheet = &sheet;
    op.ThrowIfNotDone(EditGroup(id, seams).has_value());
}

void GroupDelete(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "group delete NAME --domain D --yes");
    const DomainRef d = FindDomain(a.Required("domain"));
    op.ThrowIfNotDone(DeleteGroup(FindGroup(d, a.Words()[0])));
}

// ---- users ------------------------------------------------------------------------------

using UserEdit = std::function<void(UserSheetValues&)>;
using UserField = std::function<UserEdit(const std::string& flag, const std::string& value)>;

// Works in two stages. The outer lambda runs when the flag is read and checks the length; the
// inner one it returns runs when the sheet is shown and stores the text through the member
// pointer. A bad value therefore fails before the account is touched.
UserField TextField(std::string UserSheetValues::*member, std::size_t limit)
{
    return [member, limit](const std::string& flag, const std::string& value) -> UserEdit {
        return [member, v = Limited(flag, value, limit)](UserSheetValues& u) { u.*member = v; };
    };
}

// The same two stages as TextField, for numbers from 0 to hi. The cast to T makes no check of its
// own, so hi must fit the member's type, or a large value would be cut down silently.
template <typename T>
UserField NumberField(T UserSheetValues::*member, std::int64_t hi)
{
    return [member, hi](const std::string& flag, const std::string& value) -> UserEdit {
        return [member, n = WholeNumber(flag, value, 0, hi)](UserSheetValues& u) { u.*member = static_cast<T>(n); };
    };
}

// The same two stages again: OnOff rejects a bad word while the flags are read, and the inner
// lambda only assigns the bool.
UserField SwitchField(bool UserSheetValues::*member)
{
    return [member](const std::string& flag, const std::string& value) -> UserEdit {
        return [member, on = OnOff(flag, value)](UserSheetValues& u) { u.*member = on; };
    };
}

// The "User Settings" sheet's fields, by flag.
struct UserFlag {
    // Written without the leading dashes, as CArguments stores option names.
    const char* flag;
    UserField field;
};

// This one table feeds both UserOptions, which makes the parser accept the flags, and UserEdits,
// which turns them into edits. A new row is enough to add a setting to user add and user set
// alike.
const std::vector<UserFlag>& UserFlags()
{
    using namespace UserLimits;
    using V = UserSheetValues;
    static const std::vector<UserFlag> flags{
        {"max-users", NumberField(&V::maxUsers, MaxUsers)},
        {"start-dir", TextField(&V::startDirectory, StartDirectory)},
        {"uploads", NumberField(&V::uploads, Unsigned)},
        {"downloads", NumberField(&V::downloads, Unsigned)},
        {"space-limit", NumberField(&V::spaceLimit, Unsigned)},
        {"ratio", NumberField(&V::ratio, Ratio)},
        {"delete-own", SwitchField(&V::deleteOwn)},
        {"overwrite-own", SwitchField(&V::overwriteOwn)},
        {"rename-own", SwitchField(&V::renameOwn)},
        {"full-name", TextField(&V::name, Name)},
        {"address1", TextField(&V::address1, Address)},
        {"address2", TextField(&V::address2, Address)},
        {"city", TextField(&V::city, City)},
        {"state", TextField(&V::state, State)},
        {"postal", TextField(&V::postal, Postal)},
        {"country", TextField(&V::country, Country)},
        {"phone-home", TextField(&V::phoneHome, Phone)},
        {"phone-work", TextField(&V::phoneWork, Phone)},
        {"phone-fax", TextField(&V::phoneFax, Phone)},
        {"email", TextField(&V::email, Email)},
        {"message", TextField(&V::message, Message)},
        {"notes", TextField(&V::notes, Notes)},
    };
    return flags;
}

// Appends the table's flags to a command's own options. Each takes a value and none is repeatable,
// so --ratio 3 --ratio 4 ends in a usage error.
std::vector<OptionSpec> UserOptions(std::vector<OptionSpec> more)
{
    for (const UserFlag& f : UserFlags())
        more.push_back({f.flag, true});
    return more;
}

// A password on the command line would show in the process list and the shell's history.
void RefusePasswordArgument(const CArguments& a)
{
    if (a.Has("password"))
        throw CRefusal("Passwords are read from standard input only: give --password-stdin and type it there.");
}

// Reads one line and leaves the rest of the input unread. A last line without a newline is
// accepted; input that ends before any character is refused.
std::string PasswordFromStdin()
{
    std::string line;
    if (!std::getline(std::cin, line))
        throw CRefusal("No password on standard input.");
    // getline drops the newline but keeps the carriage return of a CRLF line ending. "abc\r\n"
    // arrives as "abc\r", and without this step the \r would become part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw CRefusal("The password is empty.");
    // Measured after the \r is gone, so the line ending does not use up a character of the limit.
    Limited("password-stdin", line, UserLimits::Password);
    return line;
}

SheetEdits<UserSheetValues> UserEdits(const CArguments& a)
{
    SheetEdits<UserSheetValues> edits;
    // Goes through the options in the order given. Those that are not in the table, such as domain
    // or group, match no row and are left to the command itself.
    for (const auto& [flag, value] : a.Given())
        for (const UserFlag& f : UserFlags())
            if (flag == f.flag)
                edits.push_back(f.field(flag, value));
    return edits;
}

// The sheet picks a group by its position in u.groups, which is known only once the sheet is
// shown, so the id is turned into an index at that point. With ids 4, 9 and 12 and groupId 9,
// groupIndex becomes 1. If no id matches, the index stays as shown.
UserEdit GroupEdit(std::int32_t groupId)
{
    return [groupId](UserSheetValues& u) {
        for (std::size_t i = 0; i < u.groups.size(); ++i)
            if (u.groups[i].id == groupId)
                u.groupIndex = static_cast<int>(i);
    };
}

// Stores only the address of the sheet, so the caller's sheet has to outlive the call that uses
// the seams.
UserAdminSeams Seams(IUserSheet& sheet)
{
    UserAdminSeams seams;
    seams.sheet = &sheet;
    return seams;
}

void UserList(CArguments& a, CShellOperator&)
{
    a.ExpectWords(0, "user list [--domain D] [--json]");
    std::optional<DomainRef> d;
    if (auto name = a.Value("domain"))
        d = FindDomain(*name);
    CTable table({"Name", "Domain", "Last On"});
    // Without --domain, d is empty and every row passes. A lastOn of 0 gives an empty cell instead
    // of a formatted date.
    for (const UserRow& r : LoadUserRows())
        if (!d || r.domain == d->name)
            table.Add({Text(r.login), Text(r.domain), Text(r.lastOn ? FormatLastOn(r.lastOn) : "")});
    Print(table.Render(a.Has("json")));
}

// The group goes to AddUser as an id, not as a sheet edit, so it must be resolved first. All the
// checks on words and flags come before the password is read, and the password before the account
// is added.
void UserAdd(CArguments& a, CShellOperator& op)
{
    RefusePasswordArgument(a);
    a.ExpectWords(1, "user add LOGIN --domain D --group G [--password-stdin] [options]");
    const std::string login = a.Words()[0];
    CheckNewName("login", login);
    Limited("login", login, UserLimits::Login);
    const DomainRef d = FindDomain(a.Required("domain"));
    const std::int32_t group = FindGroup(d, a.Required("group"));
    SheetEdits<UserSheetValues> edits = UserEdits(a);
    // Standard input is read only when the flag asks for it; otherwise a run without
    // --password-stdin would sit waiting for a line.
    const std::string password = a.Has("password-stdin") ? PasswordFromStdin() : std::string();
    edits.insert(edits.begin(), [login, password](UserSheetValues& u) {
        u.login = login;
        u.password = password;
    });
    CFlagUserSheet sheet(std::move(edits));
    op.ThrowIfNotDone(AddUser(d.id, group, Seams(sheet)) != 0);
}

// The common end of user set, passwd, lock and unlock: it finds the account by its present login
// in the required domain and runs the edits through the sheet. The callers check their values
// beforehand, since the edits themselves only assign.
void EditUserWith(const CArguments& a, CShellOperator& op, SheetEdits<UserSheetValues> edits)
{
    const DomainRef d = FindDomain(a.Required("domain"));
    const UserRef u = FindUser(d, a.Words()[0]);
    CFlagUserSheet sheet(std::move(edits));
    op.ThrowIfNotDone(EditUser(u.id, Seams(sheet)).has_value());
}

// The edits are complete before EditUserWith runs, so one refused flag means that none of the
// others is applied. The account is still found by the old login, because --login only changes the
// sheet's value.
void UserSet(CArguments& a, CShellOperator& op)
{
    RefusePasswordArgument(a);
    a.ExpectWords(1, "user set LOGIN --domain D [--group G] [--login NEW] [options]");
    SheetEdits<UserSheetValues> edits = UserEdits(a);
    if (auto g = a.Value("group"))
        edits.push_back(GroupEdit(FindGroup(FindDomain(a.Required("domain")), *g)));
    if (auto l = a.Value("login")) {
        CheckNewName("login", *l);
        edits.push_back([l = Limited("login", *l, UserLimits::Login)](UserSheetValues& u) { u.login = l; });
    }
    EditUserWith(a, op, std::move(edits));
}

void UserPasswd(CArguments& a, CShellOperator& op)
{
    RefusePasswordArgument(a);
    a.ExpectWords(1, "user passwd LOGIN --domain D --password-stdin");
    if (!a.Has("password-stdin"))
        throw CUsageError("--password-stdin is required");
    // The result is dropped on purpose. The braces in the next statement read standard input
    // before EditUserWith is entered, so without this lookup an unknown login would be refused
    // only after the password had been typed.
    FindUser(FindDomain(a.Required("domain")), a.Words()[0]);
    EditUserWith(a, op, {[p = PasswordFromStdin()](UserSheetValues& u) { u.password = p; }});
}

// Serves both lock and unlock; the flag selects the usage text and the value stored in the sheet.
void UserLock(CArguments& a, CShellOperator& op, bool locked)
{
    a.ExpectWords(1, locked ? "user lock LOGIN --domain D" : "user unlock LOGIN --domain D");
    EditUserWith(a, op, {[locked](UserSheetValues& u) { u.locked = locked; }});
}

void UserDelete(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "user delete LOGIN --domain D --yes");
    const UserRef u = FindUser(FindDomain(a.Required("domain")), a.Words()[0]);
    op.ThrowIfNotDone(DeleteUser(u.id));
}

}  // namespace

// The table is built on the first call and lives until the program ends. It copies kDomainFields,
// a namespace-scope vector, so the first call must not come from another file's static
// initialisation.
const std::vector<CommandSpec>& DomainCommands()
{
    static const std::vector<CommandSpec> commands{
        {"domain", "list", "domain list [--json]", "every domain with its address and greeting", {kJson}, true,
         DomainList},
        {"domain", "add", "domain add NAME [--ip A.B.C.D] [--motd TEXT] [--header TEXT] [--footer TEXT]",
         "adds a domain with its system group and its anonymous and system users", kDomainFields, true, DomainAdd},
        {"domain", "set", "domain set NAME [--name NEW] [--ip A.B.C.D] [--motd TEXT] [--header TEXT] [--footer TEXT]",
         "changes a domain's name, address, greeting or index texts",
         [] {
             // Works on a copy, so --name is accepted by set but stays unknown to add, which takes
             // the name as a word.
             auto o = kDomainFields;
             o.push_back({"name", true});
             return o;
         }(),
         true, DomainSet},
        {"domain", "delete", "domain delete NAME --yes", "deletes a domain's every record (files on disk stay)",
         {kYes}, true, DomainDelete},
    };
    return commands;
}

const std::vector<CommandSpec>& GroupCommands()
{
    // Must stand before commands, whose initialiser reads it. Only "site" is marked repeatable, so
    // several SITE commands can be switched in one run.
    static const std::vector<OptionSpec> fields{kDomain, {"comment", true}, {"site", true, true}};
    static const std::vector<CommandSpec> commands{
        {"group", "list", "group list --domain D [--json]", "the groups of a domain", {kDomain, kJson}, true,
         GroupList},
        {"group", "add", "group add NAME --domain D [--comment TEXT] [--site ENTRY=on|off ...]",
         "adds a group (SITE MSG granted unless --site MSG=off)", fields, true, GroupAdd},
        {"group", "set", "group set NAME --domain D [--name NEW] [--comment TEXT] [--site ENTRY=on|off ...]",
         "renames a group, or changes its comment or SITE rights",
         [] {
             // fields is static, so the lambda can use it without a capture; the copy keeps "name"
             // out of the options for add.
             auto o = fields;
             o.push_back({"name", true});
             return o;
         }(),
         true, GroupSet},
        {"group", "delete", "group delete NAME --domain D --yes",
         "deletes a group; its users and files pass to the system group", {kDomain, kYes}, true, GroupDelete},
    };
    return commands;
}

const std::vector<CommandSpec>& UserCommands()
{
    // "password" is listed as an option although it is always refused. If it were missing, the
    // parser would report an unknown option before RefusePasswordArgument could point to
    // --password-stdin.
    static const std::vector<CommandSpec> commands{
        {"user", "list", "user list [--domain D] [--json]", "every account, or a domain's", {kDomain, kJson}, true,
         UserList},
        {"user", "add",
         "user add LOGIN --domain D --group G [--password-stdin] [--max-users N] [--ratio N] [--uploads N] "
         "[--downloads N] [--space-limit KB] [--start-dir PATH] [--delete-own on|off] [--overwrite-own on|off] "
         "[--rename-own on|off] [--full-name TEXT] [--email TEXT] [--message TEXT] [--notes TEXT] ...",
         "adds an account with an empty root directory",
         UserOptions({kDomain, {"group", true}, {"password-stdin"}, {"password", true}}), true, UserAdd},
        {"user", "set", "user set LOGIN --domain D [--group G] [--login NEW] [the options of user add]",
         "changes an account's settings",
         UserOptions({kDomain, {"group", true}, {"login", true}, {"password", true}}), true, UserSet},
        {"user", "passwd", "user passwd LOGIN --domain D --password-stdin",
         "sets the password to the line on standard input", {kDomain, {"password-stdin"}, {"password", true}}, true,
         UserPasswd},
        {"user", "lock", "user lock LOGIN --domain D", "refuses the account's logins", {kDomain}, true,
         [](CArguments& a, CShellOperator& op) { UserLock(a, op, true); }},
        {"user", "unlock", "user unlock LOGIN --domain D", "admits the account's logins again", {kDomain}, true,
         [](CArguments& a, CShellOperator& op) { UserLock(a, op, false); }},
        {"user", "delete", "user delete LOGIN --domain D --yes",
         "deletes an account and its file records (files on disk stay)", {kDomain, kYes}, true, UserDelete},
    };
    return commands;
}
