// The file list on both test databases: the rows of a directory, Properties, Delete and the
// bulk changes of owner, group and permission bits, with the rows they leave behind.
#include "tests/tree/DeletionFixture.h"
#include "tests/tree/ScriptedFileListChoices.h"
#include "tests/tree/ScriptedPropertySheets.h"
#include "tree/FileList.h"
#include "tree/FileListCommandIds.h"

#include <vector>

namespace {

// The permission bits and owners of one row, for comparing several rows side by side. The name or_
// has its underscore because "or" is an operator word in C++.
struct Bits {
    bool ur, uw, ux, gr, gw, gx, or_, ow, ox;
    std::int32_t user, group;
};

// Opens the row anew on each call, so it sees what the list has written and not what the list
// holds in memory. The values are listed in the order of the fields of Bits and must stay in step
// with them.
Bits RowOf(std::int32_t id)
{
    CDBFile f;
    EXPECT_TRUE(f.OpenById(id)) << id;
    return {f.m_UserRead,  f.m_UserWrite,  f.m_UserExecute,  f.m_GroupRead, f.m_GroupWrite, f.m_GroupExecute,
            f.m_OtherRead, f.m_OtherWrite, f.m_OtherExecute, f.m_UserID,    f.m_GroupID};
}

// Changes a row behind the list's back. The change has to run between Edit and Update; being a
// void function, it can stop with ASSERT when the row is missing.
template <class Change>
void EditRow(std::int32_t id, Change change)
{
    CDBFile f;
    ASSERT_TRUE(f.OpenById(id));
    f.Edit();
    change(f);
    f.Update();
}

class FileListTest : public DeletionTest {
protected:
    // alice's /docs holds readme.txt and, added here, b.txt, C.txt and the subdirectory sub.
    void SetUp() override
    {
        DeletionTest::SetUp();
        w = BuildDomain("alpha");
        // bob is a second user in alice's domain and group, so that a change of owner has someone
        // to go to.
        bob = AddUser(w.domain, w.staff, "bob");
        // b.txt differs from C.txt in owner, group and size, so that the columns, the sort by size
        // and the bulk changes have something to tell apart.
        b = AddEntry(w.domain, bob, w.systemGroup, w.docs, "b.txt", false, 30);
        c = AddEntry(w.domain, w.alice, w.staff, w.docs, "C.txt", false, 20);
        sub = AddEntry(w.domain, w.alice, w.staff, w.docs, "sub", true);
        // The apostrophe would end the SQL string early, hence SqlEscape; the comment column must
        // show it unchanged.
        ExecuteSql(SqlFormat("update files set title='%s' where id=%d", SqlEscape("it's b").c_str(), b));
    }
    // The ids in the order the list shows them, so one comparison covers both content and sorting.
    std::vector<std::int32_t> ShownIds() const
    {
        std::vector<std::int32_t> ids;
        for (const CDirListItem& r : list.Rows())
            ids.push_back(r.id);
        return ids;
    }
    // Row indexes of these entries in the list as shown.
    std::vector<int> Rows(std::vector<std::int32_t> ids) const
    {
        // The indexes come in the order of the ids asked for, and an id not shown adds none. They
        // hold only until the list is sorted or loaded again, so the tests call this just before
        // each use.
        std::vector<int> rows;
        for (std::int32_t id : ids)
            for (std::size_t i = 0; i < list.Rows().size(); ++i)
                if (list.Rows()[i].id == id)
                    rows.push_back(static_cast<int>(i));
        return rows;
    }

    CScriptedPropertySheets sheets;
    CScriptedFileListChoices choices;
    // The list is built from sheets and choices, so both must be declared above it.
    CFileList list{op, sheets, prompts, choices};
    DomainWorld w;
    std::int32_t bob = 0, b = 0, c = 0, sub = 0;
};

TEST_P(FileListTest, ShowsTheFilesOfTheDirectoryWithTheirColumns)
{
    list.ShowDirectory(w.docs);

    EXPECT_EQ(list.DirectoryId(), w.docs);
    // "C.txt" stands between "b.txt" and "readme.txt" because names are sorted without regard to
    // case.
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{b, c, w.readme}));  // no subdirectory
    const CDirListItem& first = list.Rows().front();
    EXPECT_EQ(first.name, "b.txt");
    EXPECT_EQ(first.owner, "bob");
    EXPECT_EQ(first.group, "system");
    EXPECT_EQ(first.comment, "it's b");
    EXPECT_EQ(first.size, 30);
    EXPECT_EQ(ColumnText(first, 3), "r-/--/--");

    // By size, C.txt (20) comes before b.txt (30), the opposite of their order by name.
    list.OnCommand(FileListCommand::BySize, {});
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{w.readme, c, b}));
    EXPECT_TRUE(list.IsChecked(FileListCommand::BySize));
    EXPECT_FALSE(list.IsChecked(FileListCommand::ByName));
    list.OnCommand(FileListCommand::Reverse, {});
    EXPECT_TRUE(list.IsChecked(FileListCommand::Reverse));
    // The order survives a reload.
    list.ShowDirectory(w.docs);
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{b, c, w.readme}));
    EXPECT_TRUE(op.told.empty());
}

TEST_P(FileListTest, WithoutADirectoryTheListIsEmptyAndItsCommandsFindNoRows)
{
    list.ShowDirectory(0);
    EXPECT_TRUE(list.Rows().empty());
    // The choices are set to answers that would change a row if one were found, so the unchanged
    // readme shows that the indexes 0 and 1 were ignored.
    choices.user = bob;
    choices.security = SecurityChange{true, true, true, true, true, true, true, true, true};
    for (int id : {FileListCommand::Properties, FileListCommand::SetUser, FileListCommand::SetSecurity})
        EXPECT_TRUE(list.OnCommand(id, {0, 1}));
    EXPECT_TRUE(sheets.entryShown.empty());
    // The user is still asked for, here with domain 0, even though no row is there to change.
    EXPECT_EQ(choices.userDomains, std::vector<std::int32_t>{0});
    EXPECT_EQ(RowOf(w.readme).user, w.alice);
    EXPECT_FALSE(RowOf(w.readme).ow);
    // The result tells whether the id is one of the list's commands, not whether it changed
    // anything. The three above returned true without finding a row.
    EXPECT_FALSE(list.OnCommand(12345, {}));
}

TEST_P(FileListTest, PropertiesStopsAtTheFirstCancelledSheetThenReloads)
{
    list.ShowDirectory(w.docs);
    // Only one step is queued for three selected rows.
    sheets.entrySteps.push_back([](EntrySheetValues& v) { v.title = "first"; });
    // The second showing finds no step and cancels; the third is never shown.
    list.Properties(Rows({b, c, w.readme}));

    ASSERT_EQ(sheets.entryShown.size(), 2u);
    EXPECT_EQ(sheets.entryShown[0].name, "b.txt");
    EXPECT_EQ(sheets.entryShown[1].name, "C.txt");
    EXPECT_EQ(list.Rows().front().comment, "first");  // reloaded
}

TEST_P(FileListTest, DeleteRemovesTheSelectedRowsWithoutAReload)
{
    list.ShowDirectory(w.docs);
    // Added after the list was loaded, this entry acts as a probe: had Delete loaded the directory
    // again, late.txt would show up among the ids below.
    const std::int32_t late = AddEntry(w.domain, w.alice, w.staff, w.docs, "late.txt", false);
    list.Delete(Rows({b, w.readme}));

    EXPECT_EQ(prompts.firstLines, std::vector<std::string>{"Delete file(s)."});
    EXPECT_EQ(ShownIds(), std::vector<std::int32_t>{c});
    EXPECT_FALSE(FileRowExists(b));
    EXPECT_FALSE(FileRowExists(w.readme));
    EXPECT_TRUE(FileRowExists(c));
    EXPECT_TRUE(FileRowExists(late));

    // From here the confirmation is declined, and then neither the list nor the row may change.
    prompts.confirmation = {false, false};
    list.Delete(Rows({c}));
    EXPECT_EQ(ShownIds(), std::vector<std::int32_t>{c});
    EXPECT_TRUE(FileRowExists(c));
}

TEST_P(FileListTest, SetUserAndSetGroupChangeTheSelectedRowsOnly)
{
    list.ShowDirectory(w.docs);
    choices.user = bob;
    list.SetUser(Rows({c, w.readme}));
    // The choice of users is limited to the domain of the directory shown.
    EXPECT_EQ(choices.userDomains, std::vector<std::int32_t>{w.domain});
    EXPECT_EQ(RowOf(c).user, bob);
    EXPECT_EQ(RowOf(w.readme).user, bob);
    EXPECT_EQ(RowOf(b).user, bob);  // as it was
    // The subdirectory is not in the list, so it keeps its owner although it lies in the same
    // directory.
    EXPECT_EQ(RowOf(sub).user, w.alice);
    // The indexes are looked up again because SetUser has reloaded the list.
    EXPECT_EQ(list.Rows()[static_cast<std::size_t>(Rows({c})[0])].owner, "bob");  // reloaded

    choices.group = w.systemGroup;
    list.SetGroup(Rows({w.readme}));
    EXPECT_EQ(RowOf(w.readme).group, w.systemGroup);
    EXPECT_EQ(RowOf(c).group, w.staff);

    // Choosing none writes nothing.
    choices.user = 0;
    list.SetUser(Rows({b}));
    EXPECT_EQ(RowOf(b).user, bob);
    EXPECT_TRUE(op.told.empty());
}

TEST_P(FileListTest, EntriesGoneMeanwhileAreSkippedWithoutAMessage)
{
    list.ShowDirectory(w.docs);
    // The selection is taken while C.txt still has its row, so its index points to an entry that
    // is gone by the time SetGroup runs.
    const std::vector<int> selected = Rows({b, c, w.readme});
    ExecuteSql(SqlFormat("delete from files where id=%d", c));
    choices.group = w.systemGroup;
    list.SetGroup(selected);

    // readme.txt comes after the missing entry in the selection, so its new group shows that the
    // loop went on past the gap.
    EXPECT_EQ(RowOf(w.readme).group, w.systemGroup);
    EXPECT_EQ(RowOf(b).group, w.systemGroup);
    EXPECT_FALSE(FileRowExists(c));
    EXPECT_EQ(ShownIds(), (std::vector<std::int32_t>{b, w.readme}));
    EXPECT_TRUE(op.told.empty());
}

TEST_P(FileListTest, SetSecurityChangesOnlyTheBoxesNotGrey)
{
    // The two rows must start out different. Otherwise the checks could not tell a bit that was
    // left alone from one that was copied from the other row.
    EditRow(b, [](CDBFile& f) { f.m_UserWrite = true, f.m_GroupRead = true; });  // b: rw-/r--/---; readme: r--/---/---
    list.ShowDirectory(w.docs);

    SecurityChange otherWrite;
    // The nine boxes run as user, group and other, each read, write, execute, so index 7 = 2 * 3 +
    // 1 is other write. A box that is not assigned stays grey and leaves each row's own bit as it
    // is.
    otherWrite[7] = true;
    choices.security = otherWrite;
    list.SetSecurity(Rows({b, w.readme}));
    const Bits rb = RowOf(b), rr = RowOf(w.readme), rc = RowOf(c);
    EXPECT_TRUE(rb.ur && rb.uw && !rb.ux && rb.gr && !rb.gw && !rb.gx && !rb.or_ && rb.ow && !rb.ox);
    EXPECT_TRUE(rr.ur && !rr.uw && !rr.ux && !rr.gr && !rr.gw && !rr.gx && !rr.or_ && rr.ow && !rr.ox);
    EXPECT_FALSE(rc.ow);  // not selected

    // One change can clear and set at once: false is a real value that switches a bit off, unlike
    // a grey box.
    SecurityChange clearAndSet;
    clearAndSet[0] = false;  // user read off
    clearAndSet[5] = true;   // group execute on
    choices.security = clearAndSet;
    list.SetSecurity(Rows({b}));
    const Bits after = RowOf(b);
    EXPECT_TRUE(!after.ur && after.uw && after.gr && after.gx && after.ow);

    // Cancel writes nothing and does not reload.
    choices.security.reset();
    list.SetSecurity(Rows({w.readme}));
    EXPECT_TRUE(RowOf(w.readme).ur);
    // The cancelled showing counts as well: two were confirmed and one cancelled.
    EXPECT_EQ(choices.securityShown, 3);
}

INSTANTIATE_ON_BOTH_ENGINES(FileListTest);

}  // namespace
