// Adding, editing and deleting groups and their SITE rights through the real record layer,
// on both engines.
#include "tests/accounts/AccountsFixture.h"

#include "accounts/GroupAdmin.h"
#include "accounts/GroupRows.h"
#include "accounts/UserAdmin.h"
#include "db/Dialect.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Applies the next scripted step: the values to give back, and the SITE selection to make
// (none: the page is never opened). An empty step cancels.
class CScriptedGroupSheet : public IGroupSheet {
public:
    // One call of Show. `site` has two levels: without a value the page stays closed, while a
    // function that changes nothing still opens it and hands a selection back. The code under test
    // treats these two differently.
    struct Step {
        bool cancel = false;
        std::function<void(GroupSheetValues&)> edit;
        std::optional<std::function<void(std::vector<std::int32_t>&)>> site;  // set: the page is opened
    };
    static Step Cancelled()
    {
        Step s;
        s.cancel = true;
        return s;
    }
    std::optional<GroupSheetResult> Show(const GroupSheetValues& values,
                                         const std::function<SitePage()>& openSitePage) override
    {
        // Recorded before the cancel is looked at, so a cancelled sheet counts as shown too.
        shown.push_back(values);
        // With no step left the sheet cancels, so a call the test did not plan for ends without a
        // change.
        Step step = steps.empty() ? Cancelled() : steps.front();
        if (!steps.empty())
            steps.pop_front();
        if (step.cancel)
            return std::nullopt;
        // The result starts without a SITE selection, which tells the caller that the page was not
        // opened and the rights are not to be touched.
        GroupSheetResult r{values, std::nullopt};
        if (step.edit)
            step.edit(r.values);
        if (step.site) {
            // The page is built at this call and not before. Its copy in `pages` lets a test check
            // what was offered as well as what came back.
            pages.push_back(openSitePage());
            // The selection starts from the granted ids, as on a real page, so a step that leaves
            // it alone returns exactly what was marked.
            std::vector<std::int32_t> selected = pages.back().granted;
            (*step.site)(selected);
            r.site = selected;
        }
        return r;
    }
    std::deque<Step> steps;
    std::vector<GroupSheetValues> shown;
    std::vector<SitePage> pages;
};

class GroupAdmin : public AccountsTest {
protected:
    // The seams point into the fixture: the sheet by address, the callback through `this`. `added`
    // therefore collects the ids reported by every command a test runs.
    GroupAdminSeams Seams()
    {
        GroupAdminSeams s(op);
        s.sheet = &sheet;
        s.groupAdded = [this](std::int32_t id) { added.push_back(id); };
        return s;
    }
    using Site = std::optional<std::function<void(std::vector<std::int32_t>&)>>;
    // Queues one step and runs AddGroup at once. The result is the new group's id, or 0 when
    // nothing was added.
    std::int32_t Add(const std::string& typed, Site site = std::nullopt, const std::string& comment = {})
    {
        sheet.steps.push_back({false,
                               [=](GroupSheetValues& v) {
                                   v.name = typed;
                                   v.comment = comment;
                               },
                               site});
        return AddGroup(domain, Seams());
    }
    // Reads the stored rows, not what the sheet returned. They are sorted because the query asks
    // for no order and the tests compare whole vectors.
    std::vector<std::int32_t> Rights(std::int32_t group)
    {
        std::vector<std::int32_t> out;
        CDBSiteList r;
        r.m_strFilter = SqlFormat("`group id`=%d", group);
        r.Open();
        for (; !r.IsEOF(); r.MoveNext())
            out.push_back(r.m_SiteID.Value());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Leaves `g` open on the row and returns it, so a field can be read in the same expression.
    // The caller's object must outlive that use.
    CDBGroup& Read(CDBGroup& g, std::int32_t id)
    {
        g.m_strFilter = SqlFormat("id=%d", id);
        g.Open();
        return g;
    }
    // Opens the page and changes nothing, unlike a missing `site`, which leaves the page closed.
    static void Untouched(std::vector<std::int32_t>&) {}

    CScriptedGroupSheet sheet;
    std::vector<std::int32_t> added;
};

TEST_P(GroupAdmin, ANameThatNormalisesTheSameIsRefused)
{
    const std::int32_t web = Add("Web Users");
    ASSERT_NE(web, 0);
    EXPECT_EQ(added, std::vector<std::int32_t>{web});
    EXPECT_EQ(GetGroupName(web), "web");
    CDBGroup all;
    // Counted after the first add, so an equal count later shows that the refused one left no row.
    // "Web Users" and "WEB" both become "web".
    const long before = CountRows(all, SqlFormat("domain=%d", domain));
    EXPECT_EQ(Add("WEB"), 0);
    EXPECT_EQ(op.told, std::vector<std::string>{"Group already exists."});
    EXPECT_EQ(CountRows(all, SqlFormat("domain=%d", domain)), before);
}

TEST_P(GroupAdmin, ANewGroupsSiteRightsDependOnWhetherThePageWasOpened)
{
    const struct {
        const char* what;
        Site site;
        // Id 9 comes marked on a new group's page. Opening the page and leaving it alone thus
        // grants 9, while a page that stays closed grants nothing.
        std::vector<std::int32_t> rights;
    } cases[] = {
        {"page never opened", std::nullopt, {}},
        {"page opened, nothing changed", Site(Untouched), {9}},
        {"page opened, two picked",
         Site([](std::vector<std::int32_t>& s) {
             s = {3, 5};
         }),
         {3, 5}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The names g0, g1 and g2 keep the cases apart; a repeated name would be refused and give
        // 0.
        const std::int32_t id = Add("g" + std::to_string(n++), c.site);
        ASSERT_NE(id, 0);
        EXPECT_EQ(Rights(id), c.rights);
    }
    // The page lists every command, by name.
    ASSERT_FALSE(sheet.pages.empty());
    // This page comes from the second case, since the first one opened none. It was copied before
    // the selection was edited, so `granted` is what the page offered.
    const SitePage& page = sheet.pages.front();
    CDBSite commands;
    EXPECT_EQ(static_cast<long>(page.entries.size()), CountRows(commands, ""));
    EXPECT_TRUE(std::is_sorted(page.entries.begin(), page.entries.end(), [](const SiteEntry& a, const SiteEntry& b) {
        return CompareNoCase(a.name, b.name) < 0;
    }));
    EXPECT_EQ(page.granted, std::vector<std::int32_t>{9});
}

TEST_P(GroupAdmin, EditingRewritesSiteRightsOnlyWhenThePageWasOpened)
{
    // Rights 2 and 9 differ from the 9 a new group's page starts with, so the later check can tell
    // the group's own rights from that default.
    const std::int32_t id = Add("web", Site([](std::vector<std::int32_t>& s) { s = {2, 9}; }), "old");
    // Not opened: rights stay, comment stored, own name kept without a message.
    sheet.steps.push_back({false, [](GroupSheetValues& v) { v.comment = "new comment"; }, std::nullopt});
    const auto kept = EditGroup(id, Seams());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "web");
    EXPECT_EQ(kept->comment, "new comment");
    EXPECT_TRUE(op.told.empty());
    EXPECT_EQ(Rights(id), (std::vector<std::int32_t>{2, 9}));
    // Opened: shows the group's own rights; clearing every selection removes them all.
    sheet.steps.push_back({false, {}, Site([](std::vector<std::int32_t>& s) { s.clear(); })});
    ASSERT_TRUE(EditGroup(id, Seams()));
    // Sorted before the comparison, as the order of the granted ids is not part of what is
    // checked.
    std::vector<std::int32_t> shown = sheet.pages.back().granted;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::int32_t>{2, 9}));
    // An empty selection from an opened page removes the rights; no selection at all, as in the
    // first edit, keeps them.
    EXPECT_TRUE(Rights(id).empty());
    CDBGroup g;
    EXPECT_EQ(Read(g, id).m_Comment.Value(), "new comment");
}

TEST_P(GroupAdmin, AnUntouchedNameKeepsItsStoredFormWhateverItHolds)
{
    const std::int32_t id = Add("web");
    // Written by SQL to get past the normalising of typed names. The name is an argument and not
    // part of the format, so its percent sign is not read as a conversion.
    ExecuteSql(SqlFormat("update groups set name='%s' where id=%d", SqlEscape("Web 50%").c_str(), id));
    sheet.steps.push_back({false, [](GroupSheetValues& v) { v.comment = "kept"; }, std::nullopt});
    const auto kept = EditGroup(id, Seams());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "Web 50%");
    // Typed anew, the name is normalised as ever.
    sheet.steps.push_back({false, [](GroupSheetValues& v) { v.name = "Web 50% "; }, std::nullopt});
    // The typed text differs from the stored one by a trailing blank alone. That is enough to
    // count as typed, and the cut at the first blank gives "web".
    const auto typed = EditGroup(id, Seams());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->name, "web");
    CDBGroup g;
    EXPECT_EQ(Read(g, id).m_Comment.Value(), "kept");
}

TEST_P(GroupAdmin, RenamesThatAreRefusedWriteNothing)
{
    const std::int32_t web = Add("web", Site(Untouched), "c");
    ASSERT_NE(Add("ftp"), 0);
    const struct {
        const char* typed;
        // "FTP" becomes the taken "ftp"; an empty text and "!x" both come out empty and are
        // refused as blank.
        const char* message;
    } cases[] = {
        {"FTP", "A group by this name already exists."},
        {"", "The group name cannot be blank."},
        {"!x", "The group name cannot be blank."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // `told` grows over the whole test, so it is emptied for each case to compare with one
        // message.
        op.told.clear();
        const std::string typed = c.typed;
        // Name, comment and rights are changed together, so a save that wrote any part before
        // refusing the name would show below.
        sheet.steps.push_back({false,
                               [typed](GroupSheetValues& v) {
                                   v.name = typed;
                                   v.comment = "changed";
                               },
                               Site([](std::vector<std::int32_t>& s) { s.clear(); })});
        EXPECT_EQ(EditGroup(web, Seams()), std::nullopt);
        EXPECT_EQ(op.told, std::vector<std::string>{c.message});
        CDBGroup g;
        Read(g, web);
        EXPECT_EQ(g.m_Name.Value(), "web");
        EXPECT_EQ(g.m_Comment.Value(), "c");
        EXPECT_EQ(Rights(web), std::vector<std::int32_t>{9});
    }
    sheet.steps.push_back(CScriptedGroupSheet::Cancelled());
    EXPECT_EQ(EditGroup(web, Seams()), std::nullopt);
}

TEST_P(GroupAdmin, TheSystemGroupKeepsItsNameAndCannotBeDeleted)
{
    sheet.steps.push_back({false,
                           [](GroupSheetValues& v) {
                               v.name = "admins";
                               v.comment = "the reserved one";
                           },
                           std::nullopt});
    // The rename is dropped with a warning but the save goes on: the comment is stored, and the
    // returned name is the stored one, not the typed "admins".
    const auto stored = EditGroup(systemGroup, Seams());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "system");
    EXPECT_EQ(op.told, std::vector<std::string>{"Warning! The 'system' group may not have its name changed."});
    CDBGroup g;
    Read(g, systemGroup);
    EXPECT_EQ(g.m_Name.Value(), "system");
    EXPECT_EQ(g.m_Comment.Value(), "the reserved one");

    op.told.clear();
    // Consent is queued beforehand, so the refusal to delete cannot come from a declined question.
    op.answers = {OperatorAnswer::Ok};
    EXPECT_FALSE(DeleteGroup(op, systemGroup));
    EXPECT_EQ(op.told, std::vector<std::string>{"Cannot delete the 'system' group."});
    EXPECT_EQ(GetGroupName(systemGroup), "system");
}

// Nobody answers: the question's default is taken, OK, as Enter takes it on a box of OK and Cancel.
TEST_P(GroupAdmin, TheDeleteQuestionDefaultsToOk)
{
    const std::int32_t web = Add("web");
    ASSERT_TRUE(op.answers.empty());
    EXPECT_TRUE(DeleteGroup(op, web));
    EXPECT_EQ(op.asked.size(), 1u);
    // GetGroupName gives this text for an id without a row, which is how the tests see that a
    // group is gone.
    EXPECT_EQ(GetGroupName(web), "<Unknown>");
}

TEST_P(GroupAdmin, DeletingMovesFilesAndUsersToTheSystemGroup)
{
    const std::int32_t web = Add("web", Site([](std::vector<std::int32_t>& s) { s = {4}; }));
    const std::int32_t anon = GetAnonymousUserId(domain);
    // The anonymous user and the files it owns are moved into the group so that the deletion has
    // both kinds of row to move back.
    ExecuteSql(SqlFormat("UPDATE users SET `group`=%d WHERE id=%d", web, anon));
    ExecuteSql(SqlFormat("UPDATE files SET groupid=%d WHERE userid=%d", web, anon));
    CDBFile files;
    // Without at least one file in the group, the later check for zero files would pass with
    // nothing having been moved.
    ASSERT_GT(CountRows(files, SqlFormat("groupid=%d", web)), 0);
    // The system group gets 7 while the deleted group has 4, so the rights read at the end show
    // which group they belong to.
    ExecuteSql(SqlFormat("INSERT INTO `site list` (`group id`, `site id`, `domain id`) VALUES (%d, 7, %d)", systemGroup,
                         domain));

    op.answers = {OperatorAnswer::Cancel};
    EXPECT_FALSE(DeleteGroup(op, web));
    EXPECT_EQ(GetGroupName(web), "web");

    op.answers = {OperatorAnswer::Ok};
    EXPECT_TRUE(DeleteGroup(op, web));
    EXPECT_EQ(op.asked.back(), "Caution: this will change all files and users that use the group.  Continue?");
    EXPECT_EQ(GetGroupName(web), "<Unknown>");
    EXPECT_EQ(CountRows(files, SqlFormat("groupid=%d", web)), 0);
    CDBUser u;
    u.m_strFilter = SqlFormat("id=%d", anon);
    u.Open();
    EXPECT_EQ(u.m_Group.Value(), systemGroup);
    // The user's SITE rights are now the system group's; the deleted group's rows stay behind.
    EXPECT_EQ(Rights(u.m_Group.Value()), std::vector<std::int32_t>{7});
    EXPECT_EQ(Rights(web), std::vector<std::int32_t>{4});
}

TEST_P(GroupAdmin, AddingWithNoDomainPicksOne)
{
    // Domain 0 asks the operator to pick one. The queue is empty, so Pick returns -1 and the
    // command ends before the sheet.
    EXPECT_EQ(AddGroup(0, Seams()), 0);
    EXPECT_TRUE(sheet.shown.empty()) << "declined picker ends the command";
    // Picks are positions in the offered list, not domain ids; position 0 is the fixture's domain.
    op.picks = {0};
    sheet.steps.push_back({false, [](GroupSheetValues& v) { v.name = "web"; }, std::nullopt});
    const std::int32_t id = AddGroup(0, Seams());
    ASSERT_NE(id, 0);
    EXPECT_EQ(GetGroupDomain(id), domain);
}

TEST_P(GroupAdmin, ListRowsComeFromGroupQuery)
{
    const std::int32_t web = Add("web", std::nullopt, "Web team");
    const auto one = LoadGroupRow(web);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "web");
    EXPECT_EQ(one[0].domain, "Default");
    EXPECT_EQ(one[0].comment, "Web team");
    // The two rows are the domain's system group and "web".
    EXPECT_EQ(LoadGroupRows().size(), 2u);
    // Comment order without case is alpha, Beta, Zed, hence ids 2, 3, 1. By name it is A, b, c,
    // hence 2, 1, 3, and the second click on the name column puts 3 first.
    std::vector<GroupRow> rows = {{1, "b", "x", "Zed"}, {2, "A", "y", "alpha"}, {3, "c", "X", "Beta"}};
    CListSort sort;
    sort.Click(GroupColComment);
    SortGroupRows(rows, sort);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[2].id, 1);
    sort.Click(GroupColName);
    SortGroupRows(rows, sort);
    EXPECT_EQ(rows[0].id, 2);
    sort.Click(GroupColName);
    SortGroupRows(rows, sort);
    EXPECT_EQ(rows[0].id, 3);
}

// GoogleTest runs a TEST_P body just for the parameters its fixture is instantiated with, so the
// tests above depend on this line.
INSTANTIATE_ON_BOTH_ENGINES(GroupAdmin);

}  // namespace
