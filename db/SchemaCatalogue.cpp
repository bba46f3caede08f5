#include "db/SchemaCatalogue.h"

#include "db/DbError.h"

#include <cctype>

namespace {

using K = ColumnKind;

// Shorthand for one column, so that the tables below state only what differs from the default.
// Make replaces the two null pointers.
struct ColumnDecl {
    const char* name;
    K kind;
    const char* origin = nullptr;    // null: the source itself
    const char* physical = nullptr;  // null: same as name
};

CatalogueSource Make(const char* name, bool isView, bool readOnly, bool hasKey, std::initializer_list<ColumnDecl> decls)
{
    CatalogueSource s;
    s.name = name;
    s.isView = isView;
    s.readOnly = readOnly;
    s.hasKey = hasKey;
    for (const ColumnDecl& c : decls)
        s.columns.push_back({c.origin ? c.origin : name, c.name, c.physical ? c.physical : c.name, c.kind});
    return s;
}

std::vector<CatalogueSource> Build()
{
    std::vector<CatalogueSource> all;
    all.push_back(Make("Home", false, false, true,
                       {{"ID", K::Long},
                        {"IP", K::Text},
                        {"MOTD", K::Memo},
                        {"Name", K::Text},
                        {"Text Footer", K::Text},
                        {"Text Header", K::Text}}));
    all.push_back(Make("Users", false, false, true, {{"Password", K::Text},       {"Last On", K::Date},
                                                     {"Group", K::Long},          {"ID", K::Long},
                                                     {"Downloads", K::Long},      {"Space Limit", K::Long},
                                                     {"Uploads", K::Long},        {"Login", K::Text},
                                                     {"Address 1", K::Text},      {"Address 2", K::Text},
                                                     {"City", K::Text},           {"Country", K::Text},
                                                     {"Name", K::Text},           {"Postal", K::Text},
                                                     {"State", K::Text},          {"Domain", K::Long},
                                                     {"Message", K::Memo},        {"Notes", K::Memo},
                                                     {"Locked", K::Bool},         {"Max Users", K::Short},
                                                     {"Root Directory", K::Long}, {"Start Directory", K::Text},
                                                     {"Ratio", K::Byte},          {"SessionLimit", K::Bool},
                                                     {"Email", K::Text},          {"PhoneFax", K::Text},
                                                     {"PhoneHome", K::Text},      {"PhoneWork", K::Text},
                                                     {"DeleteOwnFiles", K::Bool}, {"OverwriteOwnFiles", K::Bool},
                                                     {"RenameOwnFiles", K::Bool}}));
    all.push_back(Make("Groups", false, false, true,
                       {{"ID", K::Long}, {"Name", K::Text}, {"Domain", K::Long}, {"Comment", K::Text}}));
    all.push_back(Make(
        "Files", false, false, true,
        {{"Created", K::Date},       {"Description", K::Text}, {"Directory", K::Bool},    {"Downloads", K::Long},
         {"Group Execute", K::Bool}, {"Group Read", K::Bool},  {"Group Write", K::Bool},  {"ID", K::Long},
         {"Last Read", K::Date},     {"Modified", K::Date},    {"Name", K::Text},         {"Other Execute", K::Bool},
         {"Other Read", K::Bool},    {"Other Write", K::Bool}, {"Parent", K::Long},       {"Path", K::Text},
         {"Size", K::BigInt},        {"Title", K::Text},       {"User Execute", K::Bool}, {"User Read", K::Bool},
         {"User Write", K::Bool},    {"UserID", K::Long},      {"GroupID", K::Long},      {"Domain", K::Long},
         {"Link", K::Long}}));
    all.push_back(Make("Block", false, false, false,
                       {{"Domain", K::Long},
                        {"Sequence", K::Long},
                        {"Allow", K::Bool},
                        {"IP1 Lo", K::Short},
                        {"IP1 Hi", K::Short},
                        {"IP2 Lo", K::Short},
                        {"IP2 Hi", K::Short},
                        {"IP3 Lo", K::Short},
                        {"IP3 Hi", K::Short},
                        {"IP4 Lo", K::Short},
                        {"IP4 Hi", K::Short}}));
    all.push_back(Make("Log", false, false, true,
                       {{"ID", K::Long},
                        {"UserID", K::Long},
                        {"IP", K::Text},
                        {"FileID", K::Long},
                        {"ActionID", K::Long},
                        {"TimeStamp", K::Date},
                        {"More", K::Text},
                        {"OtherUserID", K::Long}}));
    all.push_back(Make("Action List", false, true, true, {{"ID", K::Long}, {"Name", K::Text}}));
    all.push_back(Make("Site Commands", false, true, true, {{"ID", K::Long}, {"Name", K::Text}, {"Help", K::Text}}));
    all.push_back(
        Make("Site List", false, false, false, {{"Group ID", K::Long}, {"Site ID", K::Long}, {"Domain ID", K::Long}}));
    all.push_back(Make("TempDirUsage", false, false, false, {{"ID", K::Long}}));

    // Saved queries. Columns that two joined tables share carry their origin in the physical name.
    all.push_back(Make("Comment Dir", true, true, false,
                       {{"ID", K::Long, "Files"},
                        {"Size", K::BigInt, "Files"},
                        {"Login", K::Text, "Users"},
                        {"Title", K::Text, "Files"},
                        {"Modified", K::Date, "Files"},
                        {"Name", K::Text, "Files", "Files.Name"},
                        {"Name", K::Text, "Groups", "Groups.Name"},
                        {"Directory", K::Bool, "Files"},
                        {"Group Execute", K::Bool, "Files"},
                        {"Group Read", K::Bool, "Files"},
                        {"Group Write", K::Bool, "Files"},
                        {"Other Execute", K::Bool, "Files"},
                        {"Other Read", K::Bool, "Files"},
                        {"Other Write", K::Bool, "Files"},
                        {"Parent", K::Long, "Files"},
                        {"User Execute", K::Bool, "Files"},
                        {"User Read", K::Bool, "Files"},
                        {"User Write", K::Bool, "Files"}}));
    all.push_back(Make("Directory", true, true, false,
                       {{"Directory", K::Bool, "Files"},
                        {"Name", K::Text, "Files", "Files.Name"},
                        {"Group Execute", K::Bool, "Files"},
                        {"Group Read", K::Bool, "Files"},
                        {"Group Write", K::Bool, "Files"},
                        {"ID", K::Long, "Files"},
                        {"Login", K::Text, "Users"},
                        {"Modified", K::Date, "Files"},
                        {"Other Execute", K::Bool, "Files"},
                        {"Other Read", K::Bool, "Files"},
                        {"Other Write", K::Bool, "Files"},
                        {"Parent", K::Long, "Files"},
                        {"Size", K::BigInt, "Files"},
                        {"User Execute", K::Bool, "Files"},
                        {"User Read", K::Bool, "Files"},
                        {"User Write", K::Bool, "Files"},
                        {"Name", K::Text, "Groups", "Groups.Name"},
                        {"GroupID", K::Long, "Files"},
                        {"UserID", K::Long, "Files"},
                        {"Link", K::Long, "Files"},
                        {"Domain", K::Long, "Files"},
                        {"Path", K::Text, "Files"},
                        {"Downloads", K::Long, "Files"}}));
    all.push_back(Make("Directory List", true, true, false,
                       {{"ID", K::Long, "Files"}, {"Name", K::Text, "Files"}, {"Parent", K::Long, "Files"}}));
    all.push_back(Make("DirsToDelete", true, true, false, {{"ID", K::Long, "Files"}, {"Path", K::Text, "Files"}}));
    all.push_back(Make("DirUsage", true, true, false,
                       {{"Name", K::Text, "Files"}, {"Path", K::Text, "Files"}, {"Login", K::Text, "Users"}}));
    all.push_back(Make("FileUsage", true, true, false, {{"UserID", K::Long, "Files"}, {"SumOfSize", K::BigInt}}));
    all.push_back(Make("Group Query", true, true, false,
                       {{"Name", K::Text, "Groups", "Groups.Name"},
                        {"Comment", K::Text, "Groups"},
                        {"Name", K::Text, "Home", "Home.Name"},
                        {"ID", K::Long, "Home", "Home.ID"},
                        {"ID", K::Long, "Groups", "Groups.ID"}}));
    all.push_back(Make("Log Report", true, true, false,
                       {{"ID", K::Long, "Log"},
                        {"UserID", K::Long, "Log"},
                        {"IP", K::Text, "Log"},
                        {"TimeStamp", K::Date, "Log"},
                        {"ActionID", K::Long, "Log"},
                        {"FileID", K::Long, "Log"},
                        {"OtherUserID", K::Long, "Log"},
                        {"More", K::Text, "Log"},
                        {"Name", K::Text, "Files", "Files.Name"},
                        {"Name", K::Text, "Action List", "Action List.Name"},
                        {"Domain", K::Long, "Users_1"},
                        {"Login", K::Text, "Users_1", "Users_1.Login"}}));
    all.push_back(Make("User and Group", true, true, false,
                       {{"ID", K::Long, "Users"},
                        {"Login", K::Text, "Users"},
                        {"Name", K::Text, "Groups"},
                        {"Domain", K::Long, "Users"}}));
    all.push_back(Make("User Report", true, true, false,
                       {{"ID", K::Long, "Users"},
                        {"Domain", K::Long, "Users"},
                        {"Login", K::Text, "Users"},
                        {"Last On", K::Date, "Users"},
                        {"Group", K::Long, "Users"},
                        {"Uploads", K::Long, "Users"},
                        {"Downloads", K::Long, "Users"},
                        {"Locked", K::Bool, "Users"},
                        {"Max Users", K::Short, "Users"},
                        {"Address 1", K::Text, "Users"},
                        {"Address 2", K::Text, "Users"},
                        {"City", K::Text, "Users"},
                        {"State", K::Text, "Users"},
                        {"Postal", K::Text, "Users"},
                        {"Country", K::Text, "Users"},
                        {"SumOfSize", K::BigInt},
                        {"CountOfSize", K::Long},
                        {"Name", K::Text, "Users"}}));
    all.push_back(Make("UserList", true, true, false,
                       {{"ID", K::Long, "Users", "Users.ID"},
                        {"Login", K::Text, "Users"},
                        {"Last On", K::Date, "Users"},
                        {"Name", K::Text, "Home"},
                        {"ID", K::Long, "Home", "Home.ID"},
                        {"Group", K::Long, "Users"}}));
    return all;
}

}  // namespace

const std::vector<CatalogueSource>& Catalogue()
{
    static const std::vector<CatalogueSource> all = Build();
    return all;
}

const CatalogueSource* FindSource(std::string_view name)
{
    for (const CatalogueSource& s : Catalogue())
        if (EqualsNoCase(s.name, name))
            return &s;
    return nullptr;
}

std::vector<const CatalogueColumn*> MatchColumns(const CatalogueSource& source, std::string_view qualifier,
                                                 std::string_view name)
{
    std::vector<const CatalogueColumn*> found;
    for (const CatalogueColumn& c : source.columns) {
        if (!EqualsNoCase(c.name, name))
            continue;
        if (!qualifier.empty() && !EqualsNoCase(c.origin, qualifier))
            continue;
        found.push_back(&c);
    }
    return found;
}

const CatalogueColumn& ResolveColumn(const CatalogueSource& source, std::string_view reference)
{
    auto strip = [](std::string_view part) {
        if (part.size() >= 2 &&
            ((part.front() == '[' && part.back() == ']') || (part.front() == '`' && part.back() == '`')))
            part = part.substr(1, part.size() - 2);
        return part;
    };
    std::string_view qualifier;
    std::string_view name = reference;
    // Split at the last dot outside brackets and grave accents.
    char open = 0;
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < reference.size(); ++i) {
        char ch = reference[i];
        if (open) {
            if ((open == '[' && ch == ']') || (open == '`' && ch == '`'))
                open = 0;
        } else if (ch == '[' || ch == '`') {
            open = ch;
        } else if (ch == '.') {
            dot = i;
        }
    }
    if (dot != std::string_view::npos) {
        qualifier = strip(reference.substr(0, dot));
        name = reference.substr(dot + 1);
    }
    name = strip(name);
    auto found = MatchColumns(source, qualifier, name);
    if (found.size() == 1)
        return *found.front();
    std::string what = std::string(reference);
    if (found.empty())
        throw CDBException("Unknown column name '" + what + "' in " + source.name, "42S22");
    throw CDBException("Ambiguous column name '" + what + "' in " + source.name, "42S22");
}
