// user: the Users list's procedures, the "User Settings" sheet filled from flags.
#include "accounts/SheetLimits.h"
#include "accounts/UserAdmin.h"
#include "accounts/UserRows.h"
#include "cli/Commands.h"
#include "cli/FlagSheets.h"
#include "cli/FlagValues.h"
#include "cli/Names.h"
#include "cli/Outcome.h"
#include "cli/Table.h"

#include <iostream>

namespace {

using UserEdit = std::function<void(UserSheetValues&)>;
using UserField = std::function<UserEdit(const std::string& flag, const std::string& value)>;

UserField TextField(std::string UserSheetValues::*member, std::size_t limit)
{
    return [member, limit](const std::string& flag, const std::string& value) -> UserEdit {
        return [member, v = Limited(flag, value, limit)](UserSheetValues& u) { u.*member = v; };
    };
}

template <typename T>
UserField NumberField(T UserSheetValues::*member, std::int64_t hi)
{
    return [member, hi](const std::string& flag, const std::string& value) -> UserEdit {
        return [member, n = WholeNumber(flag, value, 0, hi)](UserSheetValues& u) { u.*member = static_cast<T>(n); };
    };
}

UserField SwitchField(bool UserSheetValues::*member)
{
    return [member](const std::string& flag, const std::string& value) -> UserEdit {
        return [member, on = OnOff(flag, value)](UserSheetValues& u) { u.*member = on; };
    };
}

// The "User Settings" sheet's fields, by flag.
struct UserFlag {
    const char* flag;
    UserField field;
};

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

std::vector<OptionDef> UserOptions(std::vector<OptionDef> more)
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

std::string PasswordFromStdin()
{
    std::string line;
    if (!std::getline(std::cin, line))
        throw CRefusal("No password on standard input.");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw CRefusal("The password is empty.");
    Limited("password-stdin", line, UserLimits::Password);
    return line;
}

SheetEdits<UserSheetValues> UserEdits(const CArguments& a)
{
    SheetEdits<UserSheetValues> edits;
    for (const auto& [flag, value] : a.Given())
        for (const UserFlag& f : UserFlags())
            if (flag == f.flag)
                edits.push_back(f.field(flag, value));
    return edits;
}

UserEdit GroupEdit(std::int32_t groupId)
{
    return [groupId](UserSheetValues& u) {
        for (std::size_t i = 0; i < u.groups.size(); ++i)
            if (u.groups[i].id == groupId)
                u.groupIndex = static_cast<int>(i);
    };
}

UserAdminSeams Seams(IOperator& op, IUserSheet& sheet)
{
    UserAdminSeams seams(op);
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
    for (const UserRow& r : LoadUserRows())
        if (!d || r.domain == d->name)
            table.Add({Text(r.login), Text(r.domain), Text(r.lastOn ? FormatLastOn(r.lastOn) : "")});
    Print(table.Render(a.Has("json")));
}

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
    const std::string password = a.Has("password-stdin") ? PasswordFromStdin() : std::string();
    edits.insert(edits.begin(), [login, password](UserSheetValues& u) {
        u.login = login;
        u.password = password;
    });
    CFlagUserSheet sheet(std::move(edits));
    op.ThrowIfNotDone(AddUser(d.id, group, Seams(op, sheet)) != 0);
}

void EditUserWith(const CArguments& a, CShellOperator& op, SheetEdits<UserSheetValues> edits)
{
    const DomainRef d = FindDomain(a.Required("domain"));
    const UserRef u = FindUser(d, a.Words()[0]);
    CFlagUserSheet sheet(std::move(edits));
    op.ThrowIfNotDone(EditUser(u.id, Seams(op, sheet)).has_value());
}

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
    FindUser(FindDomain(a.Required("domain")), a.Words()[0]);
    EditUserWith(a, op, {[p = PasswordFromStdin()](UserSheetValues& u) { u.password = p; }});
}

void UserLock(CArguments& a, CShellOperator& op, bool locked)
{
    a.ExpectWords(1, locked ? "user lock LOGIN --domain D" : "user unlock LOGIN --domain D");
    EditUserWith(a, op, {[locked](UserSheetValues& u) { u.locked = locked; }});
}

void UserDelete(CArguments& a, CShellOperator& op)
{
    a.ExpectWords(1, "user delete LOGIN --domain D --yes");
    const UserRef u = FindUser(FindDomain(a.Required("domain")), a.Words()[0]);
    op.ThrowIfNotDone(DeleteUser(op, u.id));
}

}  // namespace

const std::vector<CommandDef>& UserCommands()
{
    static const std::vector<CommandDef> commands{
        {"user",
         "list",
         "user list [--domain D] [--json]",
         "every account, or a domain's",
         {kDomain, kJson},
         true,
         UserList},
        {"user", "add",
         "user add LOGIN --domain D --group G [--password-stdin] [--max-users N] [--ratio N] [--uploads N] "
         "[--downloads N] [--space-limit KB] [--start-dir PATH] [--delete-own on|off] [--overwrite-own on|off] "
         "[--rename-own on|off] [--full-name TEXT] [--email TEXT] [--message TEXT] [--notes TEXT] ...",
         "adds an account with an empty root directory",
         UserOptions({kDomain, {"group", true}, {"password-stdin"}, {"password", true}}), true, UserAdd},
        {"user", "set", "user set LOGIN --domain D [--group G] [--login NEW] [the options of user add]",
         "changes an account's settings", UserOptions({kDomain, {"group", true}, {"login", true}, {"password", true}}),
         true, UserSet},
        {"user",
         "passwd",
         "user passwd LOGIN --domain D --password-stdin",
         "sets the password to the line on standard input",
         {kDomain, {"password-stdin"}, {"password", true}},
         true,
         UserPasswd},
        {"user",
         "lock",
         "user lock LOGIN --domain D",
         "refuses the account's logins",
         {kDomain},
         true,
         [](CArguments& a, CShellOperator& op) { UserLock(a, op, true); }},
        {"user",
         "unlock",
         "user unlock LOGIN --domain D",
         "admits the account's logins again",
         {kDomain},
         true,
         [](CArguments& a, CShellOperator& op) { UserLock(a, op, false); }},
        {"user",
         "delete",
         "user delete LOGIN --domain D --yes",
         "deletes an account and its file records (files on disk stay)",
         {kDomain, kYes},
         true,
         UserDelete},
    };
    return commands;
}
