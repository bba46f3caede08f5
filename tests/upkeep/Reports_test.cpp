// The four reports on both engines, compared byte for byte on a small tree.
#include "tests/upkeep/DescriptionFixture.h"
#include "upkeep/ReportCommands.h"
#include "upkeep/Reports.h"

#include <vector>

namespace {

// The writers get this as today's date, so the expected text does not depend on the clock.
constexpr std::int64_t kToday = 1783598400;  // early July 2026
constexpr std::int64_t kMarch = 1773835200;  // mid-March 2026
// Lies in another year than kToday, which makes the file report print the year instead of the
// time.
constexpr std::int64_t kOld = 1700000000;    // November 2023

// Formats in the machine's own time zone and locale, so the expected dates follow the environment
// the test runs in. strftime returns the length written, which becomes the string's length; a text
// that did not fit would come back as 0 and give an empty string.
std::string Local(const char* format, std::int64_t when)
{
    const time_t t = static_cast<time_t>(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[128];
    return std::string(text, std::strftime(text, sizeof text, format, &tm));
}

// Extends the refresh fixture with the details the reports print and the path they write to. Its
// tests are parameterised and run once for each engine.
class ReportTest : public RefreshTest {
protected:
    void SetUp() override
    {
        // Must come first: the ids and the folder used below come from the base fixture.
        RefreshTest::SetUp();
        // alice gets a root directory of her own record, a long name and an address.
        CDBUser u;
        u.m_strFilter = SqlFormat("ID=%d", w.alice);
        u.Open();
        u.Edit();
        u.m_RootDirectory = w.root;
        // Five characters more than the user report's 40-character column, so that report has to
        // cut it while the tree report prints it whole.
        u.m_Name = std::string(45, 'N');
        u.m_City = "Town";
        u.m_LastOn = kMarch;
        u.m_MaxUsers = 2;
        u.Update();
        // bob's root directory is empty.
        CDBUser b;
        b.m_strFilter = SqlFormat("ID=%d", w.bob);
        b.Open();
        b.Edit();
        b.m_RootDirectory = AddEntry(w.domain, w.bob, w.group, 0, "", true);
        b.Update();
        out = (top / "report.txt").string();
    }
    std::string Title(const char* name) const
    {
        // The underline has eleven signs, which fits Tree Report, User Report and File Report. Log
        // Report is one letter shorter, so its test builds its own title.
        return std::string("\r\n                                 ") + name + "\r\n" +
               "                                 ===========\r\n                                   " +
               Local("%x", kToday) + "\r\n\r\n";
    }
    std::string out;
};

}  // namespace

TEST_P(ReportTest, TreeReportWholeAndRestricted)
{
    // A directory entry that points at docs; the tree must show it as an L line and not as a
    // second P line.
    const std::int32_t link = AddEntry(w.domain, w.alice, w.group, w.root, "zlink", true, 0, w.docs);
    (void)link;
    // alice's branch and bob's line at indent n.
    auto users = [](int n) {
        // Users stand at indent n and their directories two columns further in, so one text serves
        // the whole report (n = 4), a group (n = 2) and a single user (n = 0).
        const std::string i(n, ' ');
        return i + "U alice (" + std::string(45, 'N') + ")\r\n" + i + "  P docs\r\n" + i + "  P pub\r\n" + i +
               "  L zlink\r\n" + i + "U bob (bob full name)\r\n";
    };
    ASSERT_TRUE(WriteTreeReport(out, {}, kToday));
    EXPECT_EQ(ReadAll(out), Title("Tree Report") + "D Default\r\n  G staff\r\n" + users(4) + "\r\n");
    // Each kind of selected node starts the report at indent 0.
    const struct {
        // The domain's body ends with a blank line, as the whole report does; the bodies for a
        // group, a user and a directory do not. The user case cuts the shared text just before
        // bob's line, leaving alice's branch.
        TreeReportScope scope;
        std::string body;
    } cases[] = {
        {{w.domain, 0, 0, 0}, "D Default\r\n  G staff\r\n" + users(4) + "\r\n"},
        {{0, w.group, 0, 0}, "G staff\r\n" + users(2)},
        {{0, 0, w.alice, 0}, users(0).substr(0, users(0).find("U bob"))},
        {{0, 0, 0, w.docs}, "P docs\r\n"},
    };
    // The cases write to the same path, so the exact comparison also shows that a report replaces
    // the one before it.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTreeReport(out, c.scope, kToday));
        EXPECT_EQ(ReadAll(out), Title("Tree Report") + c.body);
    }
}

TEST_P(ReportTest, UserReportCutsNamesAndSummarises)
{
    ASSERT_TRUE(WriteUserReport(out, w.domain, kToday));
    // The login column takes 11 characters and the name column 40. The following lines leave both
    // blank, so their values line up under Last On.
    const std::string alice = "alice      " + std::string(40, 'N') + " Last On: " + Local("%x %X", kMarch) +
                              "\r\n           " + std::string(40, ' ') + " Max Users: 2\r\n           " +
                              std::string(40, ' ') + " DL's: 0      UL's: 0    \r\n           " +
                              std::string("Town,        ") + std::string(27, ' ') + " ";
    const std::string text = ReadAll(out);
    // The title is compared on its own and alice's block is searched for after it; the remaining
    // text is not compared.
    EXPECT_EQ(text.substr(0, Title("User Report").size()), Title("User Report"));
    EXPECT_NE(text.find("Domain: Default\r\n==============================\r\n\r\n***Group: staff\r\n\r\n" + alice),
              std::string::npos)
        << text;
    // A report kept to one domain carries no summary of the whole system.
    EXPECT_EQ(text.find("System Summary"), std::string::npos);
}

namespace {

// Fills up to a column's width but never cuts, so a longer value pushes the rest of the line
// right. The size test also keeps the unsigned subtraction from wrapping.
std::string Pad(const std::string& s, std::size_t n)
{
    return s.size() < n ? s + std::string(n - s.size(), ' ') : s;
}

// The right-aligned counterpart for numbers: 7 in width 3 becomes two spaces and 7, while 1000
// stays four digits wide.
std::string PadLeft(const std::string& s, std::size_t n)
{
    return s.size() < n ? std::string(n - s.size(), ' ') + s : s;
}

// Appends one log row as given. The tests rely on the stored order, so calls must not be
// rearranged without adjusting the expected text.
void AddLog(std::int32_t user, const std::string& ip, std::int32_t action, std::int64_t when, std::int32_t file = 0,
            const std::string& more = {})
{
    CDBLog l;
    l.Open();
    l.AddNew();
    l.m_UserID = user;
    l.m_IP = ip;
    l.m_ActionID = action;
    l.m_TimeStamp = when;
    l.m_FileID = file;
    l.m_More = more;
    l.m_OtherUserID = 0;
    l.Update();
}

const std::string kLogColumns = "    When              What               Other\r\n"
                                "    ----------------- -----------------  ----------------\r\n";

// Date and time are joined by a comma and no space: in the C locale that gives exactly the 17
// characters of the column. The last column is not padded, so an empty value leaves the line
// ending in two spaces.
std::string LogLine(std::int64_t when, const std::string& action, const std::string& other)
{
    return "    " + Pad(Local("%x,%X", when), 17) + " " + Pad(action, 17) + "  " + other + "\r\n";
}

// Shared by the log and file reports; the underline keeps its length whatever the domain's name.
std::string Heading(const std::string& domain)
{
    return "Domain: " + domain + "\r\n==============================\r\n";
}

}  // namespace

TEST_P(ReportTest, LogReportGroupsByDomainUserAndAnonymousAddress)
{
    // The anonymous user gets headings by address, unlike alice and bob, who have one heading
    // each.
    const std::int32_t anonymous = AddUser(w.domain, w.group, "anonymous");
    // A second domain with its own user shows that the report closes one domain before it starts
    // the next.
    const std::int32_t other = AddHome("Other");
    const std::int32_t carol = AddUser(other, AddGroup(other, "crew"), "carol");
    // Stored out of report order, so only the sort can put them right.
    AddLog(w.bob, "10.0.0.2", 9, kMarch, 0, "hello");
    AddLog(anonymous, "1.1.1.1", 2, kMarch + 60, w.file);
    AddLog(carol, "10.0.0.3", 3, kMarch + 90);
    AddLog(w.alice, "10.0.0.1", 3, kMarch + 120);
    AddLog(anonymous, "2.2.2.2", 4, kMarch + 180);
    AddLog(anonymous, "1.1.1.1", 4, kMarch + 240);
    AddLog(anonymous, "1.1.1.1", 8, kMarch + 250);
    AddLog(w.alice, "10.0.0.1", 1, kMarch + 300, w.docs);
    // Older than bob's other row but stored after it. The expected text keeps it second, so rows
    // under one user are not put in order of time.
    AddLog(w.bob, "10.0.0.2", 12, kOld, 0, "gone");

    auto user = [](const std::string& login) { return "\r\n  " + login + "\r\n  ----------\r\n" + kLogColumns; };
    // The address is part of the heading, so rows from another address need a new one.
    auto anon = [](const std::string& ip) {
        return "\r\n  anonymous (" + ip + ")\r\n  ----------------------\r\n" + kLogColumns;
    };
    const std::string bob = user("bob") + LogLine(kMarch, "LogCONSOLE", "hello") + LogLine(kOld, "LogDELETE", "gone");
    const std::string defaultDomain =
        Heading("Default") + user("alice") + LogLine(kMarch + 120, "LogLOGIN", "10.0.0.1") +
        LogLine(kMarch + 300, "LogUPLOAD", "docs") + anon("1.1.1.1") +
        LogLine(kMarch + 60, "LogDOWNLOAD", "readme.txt") + anon("2.2.2.2") + LogLine(kMarch + 180, "LogLOGOUT", "") +
        anon("1.1.1.1") + LogLine(kMarch + 240, "LogLOGOUT", "") + LogLine(kMarch + 250, "LogKICK", "") + bob;
    const std::string otherDomain = Heading("Other") + user("carol") + LogLine(kMarch + 90, "LogLOGIN", "10.0.0.3");
    const std::string title = "\r\n                                 Log Report\r\n"
                              "                                 ==========\r\n"
                              "                                  " +
                              Local("%x", kToday) + "\r\n\r\n";
    const struct {
        const char* what;
        // The fields are domain, group and user. A group leaves the log whole, including the
        // domain it does not belong to, while a single user still gets the domain's heading.
        LogReportScope scope;
        std::string body;
    } cases[] = {
        {"whole log", {}, defaultDomain + otherDomain},
        {"a group does not restrict", {0, w.group, 0}, defaultDomain + otherDomain},
        {"first domain", {w.domain, 0, 0}, defaultDomain},
        {"second domain", {other, 0, 0}, otherDomain},
        {"one user", {0, 0, w.bob}, Heading("Default") + bob},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteLogReport(out, c.scope, kToday)) << c.what;
        EXPECT_EQ(ReadAll(out), title + c.body) << c.what;
    }
}

TEST_P(ReportTest, FileReportListsDirectoriesWithTheirEntries)
{
    // Fixed dates, downloads and bits on every record the report shows; pub belongs to bob.
    auto stamp = [](std::int32_t id, std::int64_t modified, std::int32_t downloads, const char* bits,
                    std::int32_t owner = 0) {
        CDBFile f;
        // ASSERT_TRUE leaves only this lambda when it fails; the test itself goes on.
        ASSERT_TRUE(f.OpenById(id));
        f.Edit();
        f.m_Modified = modified;
        f.m_Downloads = downloads;
        // The order matches the nine characters of bits: read, write and execute for user, group
        // and other. Any character but a dash sets the flag, so r-x--x--x clears the user's write
        // bit.
        DbBool* flags[] = {&f.m_UserRead,     &f.m_UserWrite, &f.m_UserExecute, &f.m_GroupRead,   &f.m_GroupWrite,
                           &f.m_GroupExecute, &f.m_OtherRead, &f.m_OtherWrite,  &f.m_OtherExecute};
        for (int i = 0; i < 9; ++i)
            *flags[i] = bits[i] != '-';
        // The default of 0 leaves the record's owner as it is.
        if (owner)
            f.m_UserID = owner;
        f.Update();
    };
    // SetUp did not keep the id of bob's root, so it is read back from his record.
    std::int32_t bobRoot = 0;
    {
        CDBUser b;
        b.m_strFilter = SqlFormat("ID=%d", w.bob);
        b.Open();
        bobRoot = b.m_RootDirectory;
    }
    const std::int32_t link = AddEntry(w.domain, w.alice, w.group, w.docs, "link", false, -1, w.file);
    stamp(w.root, kOld, 0, "rwxr-x---");
    stamp(w.docs, kMarch, 3, "rwxrwxrwx");
    stamp(w.file, kMarch + 60, 7, "rw-r--r--");
    stamp(link, kOld, 0, "rwx------");
    stamp(pub, kMarch, 12, "r-x--x--x", w.bob);
    // Four digits in a three-character column: the number must be printed whole and not cut.
    stamp(bobRoot, kOld, 1000, "---------");

    auto line = [](const std::string& mode, int downloads, const std::string& login, long long size, std::int64_t when,
                   const std::string& name) {
        // Dates in the year of the report show the time, others the year. The trailing space in
        // the second format makes both 12 characters wide, so the names still line up.
        const bool thisYear = Local("%Y", when) == Local("%Y", kToday);
        // The size column has 9 characters; the large file's 10 digits run over it and shift the
        // rest of the line by one.
        return "    " + mode + " " + PadLeft(std::to_string(downloads), 3) + " " + Pad(login, 8) + " staff    " +
               PadLeft(std::to_string(size), 9) + " " + Local(thisYear ? "%b %d %H:%M" : "%b %d %Y ", when) + " " +
               name + "\r\n";
    };
    // The 5 GiB file shows its whole size; the link's -1 lowers the sum by one.
    const std::string aliceRootHead = "alice root directory\r\n  Path: \r\n";
    // The dot line stands for the directory itself and is left out of the file count: three lines
    // here, but 2 files.
    const std::string aliceRootEntries = line("drwxr-x---", 0, "alice", 0, kOld, ".") +
                                         line("drwxrwxrwx", 3, "alice", 0, kMarch, "docs") +
                                         line("dr-x--x--x", 12, "bob", 0, kMarch, "pub");
    const std::string docsHead = "docs\r\n  Path: \r\n";
    // The link was added after readme.txt but is listed before it, so entries do not come in the
    // order they were stored.
    const std::string docsEntries = line("drwxrwxrwx", 3, "alice", 0, kMarch, ".") +
                                    line("lrwx------", 0, "alice", -1, kOld, "link") +
                                    line("-rw-r--r--", 7, "alice", 5368709120LL, kMarch + 60, "readme.txt");
    const std::string bobRootHead = "bob root directory\r\n  Path: \r\n";
    const std::string bobRootEntries = line("d---------", 1000, "bob", 0, kOld, ".");
    const std::string pubHead = "pub\r\n  Path: " + disk.string() + "\r\n";
    const std::string pubEntries = line("dr-x--x--x", 12, "bob", 0, kMarch, ".");
    // For docs the sum is 5368709120 - 1 = 5368709119, which also needs more than 32 bits.
    const std::string two0 = "    2 files, 0 bytes\r\n\r\n", twoDocs = "    2 files, 5368709119 bytes\r\n\r\n",
                      none = "    0 files, 0 bytes\r\n\r\n";
    // pub lies below alice's root, but stamp gave it to bob, and its block follows the one of
    // bob's root.
    const std::string whole = Heading("Default") + aliceRootHead + aliceRootEntries + two0 + docsHead + docsEntries +
                              twoDocs + bobRootHead + bobRootEntries + none + pubHead + pubEntries + none;
    const struct {
        const char* what;
        // The fields are domain, user, directory and summaries only. A directory stands for what
        // lies below it and is not listed itself, so docs, which has no subdirectories, leaves
        // only the title. Alice's case leaves out her root but includes pub, although bob owns it.
        FileReportScope scope;
        std::string body;
    } cases[] = {
        {"whole", {}, whole},
        {"domain", {w.domain, 0, 0, false}, whole},
        {"summaries only",
         {0, 0, 0, true},
         Heading("Default") + aliceRootHead + two0 + docsHead + twoDocs + bobRootHead + none + pubHead + none},
        {"user: directories below the root",
         {0, w.alice, 0, false},
         Heading("Default") + docsHead + docsEntries + twoDocs + pubHead + pubEntries + none},
        {"directory without subdirectories", {0, 0, w.docs, false}, ""},
        {"directory: its subdirectories",
         {0, 0, w.root, false},
         Heading("Default") + docsHead + docsEntries + twoDocs + pubHead + pubEntries + none},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileReport(out, c.scope, kToday)) << c.what;
        EXPECT_EQ(ReadAll(out), Title("File Report") + c.body) << c.what;
    }
}

TEST_P(ReportTest, UnwritableOutputWritesNothing)
{
    const std::string missing = (top / "missing" / "report.txt").string();  // a folder that is not there
    // The unary plus turns each lambda into a plain function pointer. Without it the four would
    // have different types and could not share one list.
    for (auto write : {+[](const std::string& p) { return WriteUserReport(p, 0, kToday); },
                       +[](const std::string& p) { return WriteFileReport(p, {}, kToday); },
                       +[](const std::string& p) { return WriteTreeReport(p, {}, kToday); },
                       +[](const std::string& p) { return WriteLogReport(p, {}, kToday); }})
        EXPECT_FALSE(write(missing));
    // A failed report must not create the missing folder either.
    EXPECT_FALSE(fs::exists(top / "missing"));
}

// Answers with a file name and notes each step, with whether the report file existed then.
class CRecordingShell : public IReportShell {
public:
    explicit CRecordingShell(std::string path) : m_path(std::move(path)) {}
    std::optional<ReportOptionsChoice> AskOptions(const ReportOptionsRequest& r) override
    {
        steps.push_back("ask " + r.title + " (" + r.defaultName + ", " + std::to_string(r.maxLength) + ")" + Written());
        // Answers at once with both boxes unchecked, so the command goes on to write the report.
        return ReportOptionsChoice{m_path, false, false};
    }
    void Busy(bool busy) override { steps.push_back(std::string(busy ? "busy" : "idle") + Written()); }
    bool View(const std::string& path) override
    {
        steps.push_back("view " + path + Written());
        return true;
    }
    std::vector<std::string> steps;

private:
    // Looks at the disk at the moment of the step, which lets the list of steps show when the file
    // appeared.
    std::string Written() const { return fs::exists(m_path) ? " written" : ""; }
    std::string m_path;
};

// The steps prove the order: no file exists at the question or when busy starts, and it is there
// when busy ends and before the viewer opens.
TEST_P(ReportTest, CommandIsBusyOnlyWhileItWrites)
{
    const struct {
        ReportKind kind;
        const char* ask;
    } cases[] = {
        {ReportKind::Users, "ask User Report (User Report.txt, 128)"},
        {ReportKind::Files, "ask File Report (File Report.txt, 50)"},
        {ReportKind::Tree, "ask Directory Tree Report (Tree Report.txt, 50)"},
        {ReportKind::Log, "ask Log Report (Log Report.txt, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ask);
        // The cases share one path; a file left by the previous case would mark the question as
        // written.
        fs::remove(out);
        CRecordingShell shell(out);
        RunReport(op, c.kind, SelectedNodes{}, shell);
        EXPECT_EQ(shell.steps, (std::vector<std::string>{c.ask, "busy", "idle written", "view " + out + " written"}));
    }
}

TEST(ReportName, TheLimitAppliesToTheNameAsTypedNotToItsFolder)
{
    // Longer than the limit of 50 by itself, so a limit that counted the folder would change even
    // the short name in the first case.
    const std::string folder = "/home/operator/a-rather-long-folder-name-for-the-reports-of-this-year/";
    const struct {
        std::string chosen;
        std::size_t limit;
        // Only the last part of the path is cut, and its extension gets no special care: three ü
        // and .txt at limit 2 leave two ü, which are four bytes.
        std::string kept;
    } cases[] = {
        {folder + "File Report.txt", 50, folder + "File Report.txt"},
        {folder + std::string(60, 'n'), 50, folder + std::string(50, 'n')},
        {std::string(60, 'r'), 50, std::string(50, 'r')},
        {folder + std::string(60, 'n'), 0, folder + std::string(60, 'n')},  // no limit
        // Characters, not bytes: "ü" is two bytes and never split.
        {folder + "\xc3\xbc\xc3\xbc\xc3\xbc.txt", 2, folder + "\xc3\xbc\xc3\xbc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitReportName(c.chosen, c.limit), c.kept) << c.chosen << " " << c.limit;
}

// The TEST_P bodies run only through an instantiation; the ReportName test is a plain TEST and
// needs none.
INSTANTIATE_ON_BOTH_ENGINES(ReportTest);
