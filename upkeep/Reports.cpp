/*
 * Writes the user, file, tree and log reports as text with CRLF line ends. The user, file and log
 * reports walk a sorted record set and compare each row with the one before to see when a new
 * heading is due, so their loops depend on the sort order passed to Open. The tree report recurses
 * through CTreeWriter instead, from domain to group to user to directory. Each writer returns
 * false when its output file cannot be created.
 */
#include "upkeep/Reports.h"

#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/ReservedNames.h"
#include "db/TableRecords.h"
#include "platform/LocalTime.h"
#include "upkeep/FormattedWrite.h"

#include <set>
#include <vector>

namespace {

std::string Strftime(const char* format, std::int64_t when)
{
    return FormatLocalTime(format, when);
}

std::string Cut(const std::string& s, std::size_t n)
{
    // A string shorter than n comes back whole, since substr stops at the end.
    return s.substr(0, n);
}

void WriteTitle(CWriteFile& f, const char* title, std::int64_t today)
{
    WriteFormatted(f, "\r\n                                 %s\r\n", title);
    // The rule is eleven characters long, which fits "User Report", "File Report" and "Tree
    // Report" alike.
    WriteFormatted(f, "                                 ===========\r\n");
    WriteFormatted(f, "                                   %s\r\n\r\n", Strftime("%x", today).c_str());
}

std::string DomainName(std::int32_t id)
{
    CDBHome h;
    h.OpenById(id);
    // An ID without a record gives an empty name, and the heading is still written.
    return h.IsEOF() ? std::string() : h.m_Name.Value();
}

void WriteDomainHeading(CWriteFile& f, std::int32_t domain)
{
    WriteFormatted(f, "Domain: %s\r\n==============================\r\n", DomainName(domain).c_str());
}

struct Tally {
    int users = 0, groups = 0, files = 0;
    // A double holds whole byte counts exactly up to 2^53, and %.0lf prints them without decimals.
    double bytes = 0;
};

void WriteSummary(CWriteFile& f, const Tally& t)
{
    WriteFormatted(f, "   Users: %d users in %d groups\r\n", t.users, t.groups);
    WriteFormatted(f, "   Files: %d files using %.0lf bytes\r\n\r\n", t.files, t.bytes);
}

void WriteEntryLine(CWriteFile& f, const CDBDirectory& r, const char* name, std::int64_t today)
{
    // The link test comes first, so a linked entry shows "l" even when it is also marked as a
    // directory.
    const char type = r.m_Link.Value() != 0 ? 'l' : r.m_Directory.Value() ? 'd' : '-';
    auto bit = [](bool on, char c) { return on ? c : '-'; };
    const std::int64_t modified = r.m_Modified.Value();
    const bool thisYear = LocalTime(modified).tm_year == LocalTime(today).tm_year;
    // Both forms are twelve characters wide where month names have three letters: "%b %d " takes
    // seven, then "%H:%M" takes five, or "%Y" four plus the trailing space. Dropping that space
    // would shift the names of older entries one column left.
    const std::string date = Strftime(thisYear ? "%b %d %H:%M" : "%b %d %Y ", modified);
    WriteFormatted(f, "    %c%c%c%c%c%c%c%c%c%c", type, bit(r.m_UserRead, 'r'), bit(r.m_UserWrite, 'w'),
                   bit(r.m_UserExecute, 'x'), bit(r.m_GroupRead, 'r'), bit(r.m_GroupWrite, 'w'),
                   bit(r.m_GroupExecute, 'x'), bit(r.m_OtherRead, 'r'), bit(r.m_OtherWrite, 'w'),
                   bit(r.m_OtherExecute, 'x'));
    // Sizes are 64-bit: a 32-bit field would misstate every file of 2 GiB or more.
    WriteFormatted(f, " %3d %-8s %-8s %9lld %s %s\r\n", r.m_Downloads.Value(), Cut(r.m_Login.Value(), 8).c_str(),
                   Cut(r.m_GroupsName.Value(), 8).c_str(), static_cast<long long>(r.m_Size.Value()), date.c_str(),
                   name);
}

// The tree report's writers; `seen` keeps a damaged tree whose parents run in a circle finite.
class CTreeWriter {
public:
    CTreeWriter(CWriteFile& f) : m_f(f) {}

    void Domain(std::int32_t id)
    {
        WriteFormatted(m_f, "D %s\r\n", DomainName(id).c_str());
        CDBGroup g;
        g.Open(InDomain(id).SortedBy(Order::Name));
        // The IDs are collected and the record set closed before the descent, so no group query
        // stays open while users and directories are read. Group does the same with its users.
        std::vector<std::int32_t> groups;
        for (; !g.IsEOF(); g.MoveNext())
            groups.push_back(g.m_ID);
        g.Close();
        for (std::int32_t group : groups)
            Group(group, 2);
        WriteFormatted(m_f, "\r\n");
    }
    void Group(std::int32_t id, int n)
    {
        WriteFormatted(m_f, "%sG %s\r\n", Indent(n).c_str(), GetGroupName(id).c_str());
        CDBUser u;
        u.Open(MembersOf(id).SortedBy(Order::Login));
        std::vector<std::int32_t> users;
        for (; !u.IsEOF(); u.MoveNext())
            users.push_back(u.m_ID);
        u.Close();
        for (std::int32_t user : users)
            User(user, n + 2);
    }
    void User(std::int32_t id, int n)
    {
        // Copied out so that the user record's block can end before the recursion starts. The root
        // directory itself gets no line; its children appear one step in from the user.
        std::int32_t root = 0;
        {
            CDBUser u;
            if (!u.OpenById(id))
                return;
            WriteFormatted(m_f, "%sU %s (%s)\r\n", Indent(n).c_str(), u.m_Login.Value().c_str(),
                           u.m_Name.Value().c_str());
            root = u.m_RootDirectory;
        }
        for (std::int32_t child : Below(ChildrenOf(root)))
            Entry(child, n + 2);
    }
    void Entry(std::int32_t id, int n)
    {
        // Marked before anything is read, so an entry met again further down its own branch ends
        // there. The set lasts for the whole report, so an entry is written at most once,
        // whichever user or domain leads to it.
        if (!m_seen.insert(id).second)
            return;
        CDBFile e;
        if (!e.OpenById(id))
            return;
        // A link is written as a leaf and never followed.
        if (e.m_Link.Value() != 0) {
            WriteFormatted(m_f, "%sL %s\r\n", Indent(n).c_str(), e.m_Name.Value().c_str());
            return;
        }
        WriteFormatted(m_f, "%sP %s\r\n", Indent(n).c_str(), e.m_Name.Value().c_str());
        // Closed before recursing, as otherwise each level of the tree would keep a record set
        // open.
        e.Close();
        for (std::int32_t child : Below(SubdirectoriesOf(id)))
            Entry(child, n + 2);
    }

private:
    // Each level adds 2 and the indent stops at 54. Under a domain, groups start at 2, users at 4
    // and their first entries at 6, so the 25th level of entries reaches 54 and deeper ones share
    // that column.
    static std::string Indent(int n) { return std::string(static_cast<std::size_t>(std::min(n, 54)), ' '); }
    static std::vector<std::int32_t> Below(const CQuery& query)
    {
        CDBFile f;
        f.Open(query.SortedBy(Order::Name));
        std::vector<std::int32_t> ids;
        for (; !f.IsEOF(); f.MoveNext())
            ids.push_back(f.m_ID);
        return ids;
    }

    CWriteFile& m_f;
    std::set<std::int32_t> m_seen;
};

}  // namespace

bool WriteUserReport(const std::string& path, std::int32_t domain, std::int64_t today)
{
    CWriteFile f = CWriteFile::Create(path);
    if (!f.IsValid())
        return false;
    WriteTitle(f, "User Report", today);
    CDBUserReport r;
    // The sort keeps each domain's users together; without it a domain would get several headings
    // and partial summaries.
    r.Open((domain ? InDomain(domain) : CQuery()).SortedBy(Order::DomainLogin));
    // Both tallies grow with each user, but inDomain starts again at each domain while total runs
    // to the end.
    Tally inDomain, total;
    bool first = true;
    std::int32_t previousDomain = 0, previousGroup = 0;
    for (; !r.IsEOF(); r.MoveNext()) {
        // A new domain first closes the previous one. For rows in domains 1, 1 and 2, the third
        // row writes the summary of 1 and then the heading of 2; the summary of 2 waits until
        // after the loop.
        if (first || r.m_Domain.Value() != previousDomain) {
            if (!first) {
                WriteFormatted(f, "\r\nDomain Summary:\r\n");
                WriteSummary(f, inDomain);
            }
            WriteDomainHeading(f, r.m_Domain);
            inDomain = Tally{};
            previousDomain = r.m_Domain;
            previousGroup = -1;  // no group yet: the first user's group gets its heading
            // The flag stands for "no row yet", so no domain ID has to be set aside to mean that.
            first = false;
        }
        if (r.m_Group.Value() != previousGroup) {
            WriteFormatted(f, "\r\n***Group: %s\r\n\r\n", GetGroupName(r.m_Group).c_str());
            ++inDomain.groups;
            ++total.groups;
            previousGroup = r.m_Group;
        }
        ++inDomain.users;
        ++total.users;
        WriteFormatted(f, "%-10s %-40s Last On: %s\r\n", r.m_Login.Value().c_str(), Cut(r.m_Name.Value(), 40).c_str(),
                       Strftime("%x %X", r.m_LastOn).c_str());
        // A locked account shows the lock in place of its user limit.
        const std::string limit = r.m_Locked.Value() ? std::string("**Account Locked**")
                                                     : "Max Users: " + std::to_string(r.m_MaxUsers.Value());
        WriteFormatted(f, "           %-40s %s\r\n", Cut(r.m_Address1.Value(), 40).c_str(), limit.c_str());
        WriteFormatted(f, "           %-40s DL's: %-5d  UL's: %-5d\r\n", Cut(r.m_Address2.Value(), 40).c_str(),
                       r.m_Downloads.Value(), r.m_Uploads.Value());
        // The separators stay even when a field is empty, and the joined text is cut to the
        // column's 40 as a whole.
        const std::string place =
            r.m_City.Value() + ", " + r.m_State.Value() + "  " + r.m_Postal.Value() + "   " + r.m_Country.Value();
        const double bytes = static_cast<double>(r.m_SumOfSize.Value());
        WriteFormatted(f, "           %-40s %d files, %.0lf bytes\r\n\r\n", Cut(place, 40).c_str(),
                       r.m_CountOfSize.Value(), bytes);
        inDomain.files += r.m_CountOfSize;
        total.files += r.m_CountOfSize;
        inDomain.bytes += bytes;
        total.bytes += bytes;
    }
    // The last domain has no following row to trigger its summary. With no rows at all there is
    // nothing to close.
    if (!first) {
        WriteFormatted(f, "\r\nDomain Summary:\r\n");
        WriteSummary(f, inDomain);
    }
    // Written only for an unrestricted report, where an empty user table still gives a line of
    // zeros.
    if (!domain) {
        WriteFormatted(f, "\r\n-------\r\n\r\nSystem Summary:\r\n");
        WriteSummary(f, total);
    }
    return true;
}

bool WriteFileReport(const std::string& path, const FileReportScope& scope, std::int64_t today)
{
    CQuery directories = AllDirectories();
    // The first ID that is set wins, in the order domain, user, directory; the others are then
    // ignored.
    if (scope.domain)
        directories = DirectoriesInDomain(scope.domain);
    else if (scope.user) {
        CDBUser u;
        // The user is looked up before the output file is created, so a database error here ends
        // the report with the file untouched.
        directories = SubdirectoriesOf(u.OpenById(scope.user) ? u.m_RootDirectory.Value() : 0);
    } else if (scope.directory)
        directories = SubdirectoriesOf(scope.directory);

    CWriteFile f = CWriteFile::Create(path);
    if (!f.IsValid())
        return false;
    WriteTitle(f, "File Report", today);
    CDBDirectory d;
    d.Open(directories.SortedBy(Order::DomainOwnerParent));
    bool first = true;
    std::int32_t previousDomain = 0;
    for (; !d.IsEOF(); d.MoveNext()) {
        // Relies on the sort starting with the domain, which gives each domain one heading.
        if (first || d.m_Domain.Value() != previousDomain) {
            WriteDomainHeading(f, d.m_Domain);
            previousDomain = d.m_Domain;
            first = false;
        }
        // A directory with Parent 0 is headed by its owner's login instead of a name.
        if (d.m_Parent.Value() != 0)
            WriteFormatted(f, "%s\r\n", d.m_FilesName.Value().c_str());
        else
            WriteFormatted(f, "%s root directory\r\n", d.m_Login.Value().c_str());
        WriteFormatted(f, "  Path: %s\r\n", d.m_Path.Value().c_str());
        // The "." line describes the directory itself and does not enter the count or sum below.
        if (!scope.summariesOnly)
            WriteEntryLine(f, d, ".", today);
        // A second record set is needed because d must keep its place for the next directory. The
        // nesting stops at these two.
        CDBDirectory c;
        c.Open(ChildrenOf(d.m_ID.Value()).SortedBy(Order::DirectoriesFirstByFilesName));
        int count = 0;
        long long sum = 0;
        for (; !c.IsEOF(); c.MoveNext()) {
            if (!scope.summariesOnly)
                WriteEntryLine(f, c, c.m_FilesName.Value().c_str(), today);
            // Counted outside the summariesOnly test, so the totals are the same with and without
            // the entry lines.
            ++count;
            sum += c.m_Size.Value();
        }
        WriteFormatted(f, "    %d files, %lld bytes\r\n\r\n", count, sum);
    }
    return true;
}

bool WriteTreeReport(const std::string& path, const TreeReportScope& scope, std::int64_t today)
{
    CWriteFile f = CWriteFile::Create(path);
    if (!f.IsValid())
        return false;
    WriteTitle(f, "Tree Report", today);
    // One writer serves the whole report, so its set of seen entries also spans all domains.
    CTreeWriter tree(f);
    // The first ID that is set picks the starting level. A lone group, user or directory starts at
    // indent 0, while the same group under its domain starts at 2.
    if (scope.domain)
        tree.Domain(scope.domain);
    else if (scope.group)
        tree.Group(scope.group, 0);
    else if (scope.user)
        tree.User(scope.user, 0);
    else if (scope.directory)
        tree.Entry(scope.directory, 0);
    else {
        CDBHome h;
        h.Open();
        std::vector<std::int32_t> domains;
        for (; !h.IsEOF(); h.MoveNext())
            domains.push_back(h.m_ID);
        // Closed before the walk, as in CTreeWriter, so the domain query is not held open through
        // the whole tree.
        h.Close();
        for (std::int32_t domain : domains)
            tree.Domain(domain);
    }
    return true;
}

bool WriteLogReport(const std::string& path, const LogReportScope& scope, std::int64_t today)
{
    CWriteFile f = CWriteFile::Create(path);
    if (!f.IsValid())
        return false;
    // The title is written here and not by WriteTitle, whose rule is one character too long for
    // "Log Report".
    WriteFormatted(f, "\r\n                                 Log Report\r\n");
    WriteFormatted(f, "                                 ==========\r\n");
    WriteFormatted(f, "                                  %s\r\n\r\n", Strftime("%x", today).c_str());
    CDBReportLog r;
    // A user takes precedence over a domain. That user's rows need no grouping, so they are sorted
    // by Id alone.
    if (scope.user)
        r.Open(OfUser(scope.user).SortedBy(Order::Id));
    else if (scope.domain)
        r.Open(InDomain(scope.domain).SortedBy(Order::DomainLoginId));
    else
        r.Open(CQuery().SortedBy(Order::DomainUserLoginId));
    bool first = true;
    std::int32_t previousDomain = 0, previousUser = 0;
    std::string previousIp;
    for (; !r.IsEOF(); r.MoveNext()) {
        if (first || r.m_Domain.Value() != previousDomain)
            WriteDomainHeading(f, r.m_Domain);
        const std::string& login = r.m_Users1Login.Value();
        const bool anonymous = login == kAnonymousLogin;
        // Anonymous visitors share one login, so a change of m_IP also starts a section for them.
        // Only neighbouring rows are compared: anonymous rows from A, A, B, A give three sections.
        if (first || r.m_UserID.Value() != previousUser || (anonymous && r.m_IP.Value() != previousIp)) {
            if (anonymous)
                WriteFormatted(f, "\r\n  %s (%s)\r\n  ----------------------\r\n", login.c_str(),
                               r.m_IP.Value().c_str());
            else
                WriteFormatted(f, "\r\n  %s\r\n  ----------\r\n", login.c_str());
            WriteFormatted(f, "    When              What               Other\r\n");
            WriteFormatted(f, "    ----------------- -----------------  ----------------\r\n");
        }
        // Cleared only now because both tests above read it; clearing it at the domain heading
        // would hide the first row from the login test.
        first = false;
        previousDomain = r.m_Domain;
        previousUser = r.m_UserID;
        // Kept as a copy, so it still holds this row's value after MoveNext.
        previousIp = r.m_IP.Value();
        // The 17 columns fit "%x,%X" in the C locale: eight characters of date, a comma and eight
        // of time.
        WriteFormatted(f, "    %-17s %-17s  ", Strftime("%x,%X", r.m_TimeStamp).c_str(),
                       r.m_ActionListName.Value().c_str());
        // The action number decides which field fills the "Other" column. Other numbers leave it
        // blank, and the line end after the switch is written either way.
        switch (r.m_ActionID.Value()) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 7:
        case 11: WriteFormatted(f, "%s", r.m_FilesName.Value().c_str()); break;
        case 3: WriteFormatted(f, "%s", r.m_IP.Value().c_str()); break;
        case 9:
        case 12: WriteFormatted(f, "%s", r.m_More.Value().c_str()); break;
        default: break;
        }
        WriteFormatted(f, "\r\n");
    }
    return true;
}
