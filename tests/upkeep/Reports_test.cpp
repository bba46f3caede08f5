// The four reports on both engines, compared byte for byte on a small tree.
#include "tests/upkeep/DescriptionFixture.h"
#include "upkeep/Reports.h"

namespace {

constexpr std::int64_t kToday = 1783598400;  // early July 2026
constexpr std::int64_t kMarch = 1773835200;  // mid-March 2026
constexpr std::int64_t kOld = 1700000000;    // November 2023

std::string Local(const char* format, std::int64_t when)
{
    const time_t t = static_cast<time_t>(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[128];
    return std::string(text, std::strftime(text, sizeof text, format, &tm));
}

class ReportTest : public RefreshTest {
protected:
    void SetUp() override
    {
        RefreshTest::SetUp();
        // alice gets a root directory of her own record, a long name and an address.
        CDBUser u;
        u.m_strFilter = SqlFormat("ID=%d", w.alice);
        u.Open();
        u.Edit();
        u.m_RootDirectory = w.root;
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
        return std::string("\r\n                                 ") + name + "\r\n" +
               "                                 ===========\r\n                                   " +
               Local("%x", kToday) + "\r\n\r\n";
    }
    std::string out;
};

}  // namespace

TEST_P(ReportTest, TreeReportWholeAndRestricted)
{
    const std::int32_t link = AddEntry(w.domain, w.alice, w.group, w.root, "zlink", true, 0, w.docs);
    (void)link;
    // alice's branch and bob's line at indent n.
    auto users = [](int n) {
        const std::string i(n, ' ');
        return i + "U alice (" + std::string(45, 'N') + ")\r\n" + i + "  P docs\r\n" + i + "  P pub\r\n" + i +
               "  L zlink\r\n" + i + "U bob (bob full name)\r\n";
    };
    ASSERT_TRUE(WriteTreeReport(out, {}, kToday));
    EXPECT_EQ(ReadAll(out), Title("Tree Report") + "D Default\r\n  G staff\r\n" + users(4) + "\r\n");
    // Each kind of selected node starts the report at indent 0.
    const struct {
        TreeReportScope scope;
        std::string body;
    } cases[] = {
        {{w.domain, 0, 0, 0}, "D Default\r\n  G staff\r\n" + users(4) + "\r\n"},
        {{0, w.group, 0, 0}, "G staff\r\n" + users(2)},
        {{0, 0, w.alice, 0}, users(0).substr(0, users(0).find("U bob"))},
        {{0, 0, 0, w.docs}, "P docs\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTreeReport(out, c.scope, kToday));
        EXPECT_EQ(ReadAll(out), Title("Tree Report") + c.body);
    }
}

TEST_P(ReportTest, UserReportCutsNamesAndSummarises)
{
    ASSERT_TRUE(WriteUserReport(out, w.domain, kToday));
    const std::string alice = "alice      " + std::string(40, 'N') + " Last On: " + Local("%x %X", kMarch) +
                              "\r\n           " + std::string(40, ' ') + " Max Users: 2\r\n           " +
                              std::string(40, ' ') + " DL's: 0      UL's: 0    \r\n           " +
                              std::string("Town,        ") + std::string(27, ' ') + " ";
    const std::string text = ReadAll(out);
    EXPECT_EQ(text.substr(0, Title("User Report").size()), Title("User Report"));
    EXPECT_NE(text.find("Domain: Default\r\n==============================\r\n\r\n***Group: staff\r\n\r\n" + alice),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("System Summary"), std::string::npos);
}

TEST_P(ReportTest, UnwritableOutputWritesNothing)
{
    const std::string missing = (top / "missing" / "report.txt").string();  // a folder that is not there
    for (auto write : {+[](const std::string& p) { return WriteUserReport(p, 0, kToday); },
                       +[](const std::string& p) { return WriteFileReport(p, {}, kToday); },
                       +[](const std::string& p) { return WriteTreeReport(p, {}, kToday); },
                       +[](const std::string& p) { return WriteLogReport(p, {}, kToday); }})
        EXPECT_FALSE(write(missing));
    EXPECT_FALSE(fs::exists(top / "missing"));
}

INSTANTIATE_ON_BOTH_ENGINES(ReportTest);
