// What the user and group choosers list: the domain's own rows only, with their second column.
#include "tests/tree/DeletionFixture.h"
#include "tree/ChooserLists.h"

#include <algorithm>

namespace {

class ChooserListsTest : public EngineTest {};

// Ids are unique within a list, so sorting by them gives one fixed order and the comparisons below
// do not depend on the order in which the rows were read.
std::vector<ChooserRow> Sorted(std::vector<ChooserRow> rows)
{
    std::sort(rows.begin(), rows.end(), [](const ChooserRow& a, const ChooserRow& b) { return a.id < b.id; });
    return rows;
}

TEST_P(ChooserListsTest, UsersWithTheirGroupAndGroupsWithTheirComment)
{
    const DomainWorld w = BuildDomain("alpha");
    const DomainWorld other = BuildDomain("beta");
    // Group 0 matches no row, so the user must still be listed, with an empty second column
    // instead of being dropped.
    const std::int32_t loner = AddUser(w.domain, 0, "loner");  // a group that does not exist
    ExecuteSql(SqlFormat("update groups set comment='the staff' where id=%d", w.staff));

    const std::vector<ChooserRow> users = {{w.systemUser, "system", "system"},
                                           {w.anonymous, "anonymous", "system"},
                                           {w.alice, "alice", "staff"},
                                           {loner, "loner", ""}};
    EXPECT_EQ(Sorted(UserChoices(w.domain)), Sorted(users));
    const std::vector<ChooserRow> groups = {{w.systemGroup, "system", ""}, {w.staff, "staff", "the staff"}};
    EXPECT_EQ(Sorted(GroupChoices(w.domain)), Sorted(groups));
    // Only system, anonymous and alice: loner, added to the first domain, must not appear here.
    EXPECT_EQ(UserChoices(other.domain).size(), 3u);
    EXPECT_TRUE(UserChoices(999999).empty());
    // An unknown domain gives an empty list.
    EXPECT_TRUE(GroupChoices(999999).empty());
}

INSTANTIATE_ON_BOTH_ENGINES(ChooserListsTest);

}  // namespace
