// The file list's column texts and its sort orders, without a database.
#include "tree/FileListRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the fields the columns and sort keys use. The permissions keep their defaults, which the
// flags text "--/--/--" in the column test relies on.
CDirListItem Item(std::int32_t id, std::string name, std::int64_t size, std::int64_t modified, std::string group,
                  std::string owner, std::string comment)
{
    CDirListItem i;
    i.id = id;
    i.name = std::move(name);
    i.size = size;
    i.modified = modified;
    i.group = std::move(group);
    i.owner = std::move(owner);
    i.comment = std::move(comment);
    return i;
}

// Reduces the rows to their ids in list order, so that a whole sort order can be compared at once.
std::vector<std::int32_t> Ids(const std::vector<CDirListItem>& rows)
{
    std::vector<std::int32_t> ids;
    for (const CDirListItem& r : rows)
        ids.push_back(r.id);
    return ids;
}

// The nine values are read, write and execute for user, group and other. Execute has no letter:
// the third case sets just the three execute bits and still gives "--/--/--".
TEST(FileListColumns, FlagsShowReadAndWriteOnly)
{
    struct Case {
        EntryPermissions p;
        const char* text;
    };
    const Case cases[] = {
        {{true, true, false, true, false, false, false, false, false}, "rw/r-/--"},
        {{true, true, true, true, true, true, true, true, true}, "rw/rw/rw"},
        {{false, false, true, false, false, true, false, false, true}, "--/--/--"},
        {{false, true, false, false, true, false, true, false, false}, "-w/-w/r-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlagsText(c.p), c.text);
}

TEST(FileListColumns, HeadingsWidthsAndTexts)
{
    const char* headings[] = {"Name", "Size", "Date", "Flags U/G/O", "Group", "Owner", "Comment"};
    const int widths[] = {110, 60, 100, 50, 70, 70, 200};
    for (int c = 0; c < 7; ++c) {
        EXPECT_STREQ(ColumnInfo(c).heading, headings[c]);
        EXPECT_EQ(ColumnInfo(c).defaultWidth, widths[c]);
        EXPECT_EQ(ColumnInfo(c).widthKey, "FileInfo" + std::to_string(c));
        // Only column 1, the size, is aligned to the right.
        EXPECT_EQ(ColumnInfo(c).rightAligned, c == 1);
    }
    CDirListItem i = Item(1, "a.txt", 123456, 0, "staff", "alice", "a comment");
    // The date's text depends on the local time zone, so nullptr marks it as not compared; it is
    // merely checked not to be empty.
    const char* texts[] = {"a.txt", "123456", nullptr, "--/--/--", "staff", "alice", "a comment"};
    for (int c = 0; c < 7; ++c) {
        if (texts[c]) {
            EXPECT_EQ(ColumnText(i, c), texts[c]) << c;
        }
    }
    EXPECT_FALSE(ColumnText(i, 2).empty());
}

// Take key 4, the group. "admin" puts row 3 first, and "Staff" and "staff" count as equal, so the
// owner decides among the others: alice has rows 2 and 4, bob has row 1. "Alpha" comes before
// "bravo", which gives 3, 2, 4, 1.
TEST(FileListOrder, EachKeyInBothDirections)
{
    // Ties are broken as the table says: group then owner then name, owner then name,
    // comment then name.
    const std::vector<CDirListItem> rows = {
        Item(1, "delta", 30, 400, "staff", "bob", "B"),
        Item(2, "Alpha", 10, 300, "Staff", "alice", "b"),
        Item(3, "charlie", 20, 100, "admin", "Bob", "a"),
        Item(4, "bravo", 40, 200, "staff", "alice", "B"),
    };
    struct Case {
        int key;
        std::vector<std::int32_t> ascending;
    };
    const Case cases[] = {
        {0, {2, 4, 3, 1}}, {1, {2, 3, 1, 4}}, {2, {3, 4, 2, 1}}, {3, {2, 4, 3, 1}},  // never set by a command: by name
        {4, {3, 2, 4, 1}}, {5, {2, 4, 3, 1}}, {6, {3, 2, 4, 1}},
    };
    for (const Case& c : cases) {
        CFileListOrder order;
        order.SetKey(c.key);
        std::vector<CDirListItem> sorted = rows;
        order.Sort(sorted);
        EXPECT_EQ(Ids(sorted), c.ascending) << "key " << c.key;
        // The four names differ, so the tie-breaks leave no two rows equal and the reversed order
        // must be the exact mirror of the ascending one.
        order.ToggleReverse();
        order.Sort(sorted);
        EXPECT_EQ(Ids(sorted), std::vector<std::int32_t>(c.ascending.rbegin(), c.ascending.rend())) << "key " << c.key;
    }
}

TEST(FileListOrder, NamesDifferingInCaseCompareEqual)
{
    EXPECT_EQ(CompareItems(Item(1, "a.txt", 1, 0, "", "", ""), Item(2, "A.TXT", 2, 0, "", "", ""), 0), 0);
    // In plain character order "B" (66) comes before "a" (97), so this holds only when case is
    // ignored.
    EXPECT_LT(CompareItems(Item(1, "a.txt", 1, 0, "", "", ""), Item(2, "B.TXT", 2, 0, "", "", ""), 0), 0);
}

// The steps run on one order object, and each starts from the key and direction the one before
// left behind. A row cannot be moved or removed without checking those after it.
TEST(FileListOrder, SortCommandsAndHeadingClicks)
{
    struct Step {
        // The value is the sort key for Command and the column for Heading; Reverse does not use
        // it.
        enum { Command, Reverse, Heading } what;
        int value;
        int key;
        bool reverse;
        bool resort;
    };
    const Step steps[] = {
        {Step::Command, 1, 1, false, true},  // "By &Size"
        {Step::Command, 1, 1, false, true},  // twice: still ascending
        {Step::Heading, 1, 1, true, true},   // "Size" heading: descending
        {Step::Heading, 1, 1, false, true},  // and ascending again
        {Step::Heading, 0, 0, false, true},  // "Name": by name, ascending
        {Step::Reverse, 0, 0, true, true},
        {Step::Command, 6, 6, true, true},    // a sort command keeps the flag
        {Step::Heading, 3, 6, false, false},  // Flags: clears the flag only
        {Step::Heading, 3, 6, false, false},
        {Step::Heading, 5, 5, false, true},  // another column while reversed: ascending
    };
    CFileListOrder order;
    EXPECT_EQ(order.Key(), 0);
    EXPECT_FALSE(order.Reverse());
    int n = 0;
    for (const Step& s : steps) {
        // Only a heading click reports whether the rows need sorting again. For the other two
        // kinds the answer is taken as true, to match the table.
        bool resort = true;
        if (s.what == Step::Command)
            order.SetKey(s.value);
        else if (s.what == Step::Reverse)
            order.ToggleReverse();
        else
            resort = order.HeadingClicked(s.value);
        EXPECT_EQ(order.Key(), s.key) << "step " << n;
        EXPECT_EQ(order.Reverse(), s.reverse) << "step " << n;
        EXPECT_EQ(resort, s.resort) << "step " << n;
        ++n;
    }
}

}  // namespace
