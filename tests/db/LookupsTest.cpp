// The shared lookups on both engines: names and domains by ID, the reserved records of a
// domain, the system user created on demand, names in directories and virtual paths.

#include "db/Lookups.h"
#include "db/Database.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using LookupsTest = EngineTest;

TEST_P(LookupsTest, NamesAndDomainsById)
{
    TestWorld w = BuildWorld();
    const std::int32_t other = AddHome("Other");
    const std::int32_t otherGroup = AddGroup(other, "crew");
    // These first lookups find the rows; the same IDs are asked again after the deletes, so an
    // answer remembered from here would fail the test.
    EXPECT_EQ(GetUserLogin(w.alice), "alice");
    EXPECT_EQ(GetUserLogin(w.bob), "bob");
    EXPECT_EQ(GetGroupName(otherGroup), "crew");
    EXPECT_EQ(GetUserDomain(w.bob), w.domain);
    EXPECT_EQ(GetGroupDomain(otherGroup), other);
    ExecuteSql(SqlFormat("delete from users where id=%d", w.bob));
    ExecuteSql(SqlFormat("delete from groups where id=%d", otherGroup));
    // A missing row is no error: names fall back to "<Unknown>" and domains to 0.
    EXPECT_EQ(GetUserLogin(w.bob), "<Unknown>");
    EXPECT_EQ(GetGroupName(otherGroup), "<Unknown>");
    EXPECT_EQ(GetUserDomain(w.bob), 0);
    EXPECT_EQ(GetGroupDomain(otherGroup), 0);
}

TEST_P(LookupsTest, ReservedRecordsAreFoundPerDomain)
{
    const std::int32_t one = AddHome("Default");
    const std::int32_t two = AddHome("Second");
    // AddHome adds a domain without reserved records, so both lookups start at 0.
    EXPECT_EQ(GetSystemGroupId(one), 0);
    EXPECT_EQ(GetAnonymousUserId(one), 0);
    const std::int32_t systemTwo = AddGroup(two, "system");
    const std::int32_t anonTwo = AddUser(two, systemTwo, "anonymous");
    // The records of the second domain must not answer for the first, although the names are the
    // same.
    EXPECT_EQ(GetSystemGroupId(one), 0);
    EXPECT_EQ(GetAnonymousUserId(one), 0);
    EXPECT_EQ(GetSystemGroupId(two), systemTwo);
    EXPECT_EQ(GetAnonymousUserId(two), anonTwo);
}

TEST_P(LookupsTest, SystemUserIsCreatedOnceWithItsRootDirectory)
{
    const std::int32_t domain = AddHome("Default");
    const std::int32_t group = AddGroup(domain, "system");
    // Taken before the user exists, so it is a lower bound for the LastOn and Created times
    // checked below.
    const std::int64_t before = DbNow();
    const std::int32_t id = GetSystemUserId(domain);
    ASSERT_GT(id, 0);
    // The first call created the user; the second must find it and return the same ID. The record
    // count of 1 below confirms that no second row was added.
    EXPECT_EQ(GetSystemUserId(domain), id);
    CDBUser user;
    user.m_strFilter = SqlFormat("login='system' and domain=%d", domain);
    user.Open();
    ASSERT_EQ(user.GetRecordCount(), 1);
    EXPECT_EQ(user.m_ID, id);
    EXPECT_EQ(user.m_Name, "System");
    EXPECT_EQ(user.m_Group, group);
    EXPECT_EQ(user.m_MaxUsers, 0);
    EXPECT_EQ(user.m_StartDirectory, "/");
    EXPECT_EQ(user.m_Password, "");
    EXPECT_FALSE(user.m_Locked.Value());
    EXPECT_GE(user.m_LastOn.Value(), before);
    CDBFile root;
    // Finds the root by its owner and parent 0, independently of the user's own field, so the
    // comparison with m_RootDirectory tests the link from both sides.
    root.m_strFilter = SqlFormat("userid=%d and parent=0", id);
    root.Open();
    ASSERT_EQ(root.GetRecordCount(), 1);
    EXPECT_EQ(user.m_RootDirectory, root.m_ID);
    EXPECT_EQ(root.m_Title, "Root Directory");
    EXPECT_EQ(root.m_Name, "");
    EXPECT_TRUE(root.m_Directory.Value());
    EXPECT_EQ(root.m_Size.Value(), 0);
    // The owner may do everything, others may read and execute but not write, and the group gets
    // neither read nor write.
    EXPECT_TRUE(root.m_UserRead.Value() && root.m_UserWrite.Value() && root.m_UserExecute.Value());
    EXPECT_TRUE(root.m_OtherRead.Value() && root.m_OtherExecute.Value());
    EXPECT_FALSE(root.m_OtherWrite.Value() || root.m_GroupRead.Value() || root.m_GroupWrite.Value());
    EXPECT_EQ(root.m_GroupID, group);
    EXPECT_EQ(root.m_Domain, domain);
    EXPECT_GE(root.m_Created.Value(), before);
    EXPECT_EQ(GetEntryPath(root.m_ID), "/");
}

TEST_P(LookupsTest, LoginExistsComparesWithoutCaseWithinTheDomain)
{
    TestWorld w = BuildWorld();
    const std::int32_t other = AddHome("Other");
    // A login with a quote in it must be found like any other, which needs the quote escaped in
    // the filter.
    AddUser(other, 0, "o'neil");
    EXPECT_TRUE(LoginExists("alice", w.domain));
    EXPECT_TRUE(LoginExists("ALICE", w.domain));
    EXPECT_FALSE(LoginExists("alice", other));
    EXPECT_TRUE(LoginExists("o'neil", other));
    // Taken as one text this is nobody's login; read as SQL, its last condition would be true for
    // every row.
    EXPECT_FALSE(LoginExists("o'neil' or '1'='1", other));
    EXPECT_FALSE(LoginExists("", w.domain));
}

TEST_P(LookupsTest, EntryExistsAndPathsOfTheTree)
{
    TestWorld w = BuildWorld();
    // Builds /docs/deep/It's here.txt, so that a path has to climb through two directories before
    // it reaches the root.
    const std::int32_t deep = AddEntry(w.domain, w.alice, w.group, w.docs, "deep", true);
    const std::int32_t leaf = AddEntry(w.domain, w.alice, w.group, deep, "It's here.txt", false);
    EXPECT_TRUE(EntryExists(w.docs, "readme.txt"));
    EXPECT_TRUE(EntryExists(w.docs, "README.TXT"));
    // Only direct children count: readme.txt lies in docs, not in the root itself.
    EXPECT_FALSE(EntryExists(w.root, "readme.txt"));
    EXPECT_TRUE(EntryExists(deep, "It's here.txt"));
    // A name must match whole; "It" is just the part of the stored name before its quote.
    EXPECT_FALSE(EntryExists(deep, "It"));
    EXPECT_EQ(GetEntryPath(w.root), "/");
    EXPECT_EQ(GetEntryPath(w.docs), "/docs");
    EXPECT_EQ(GetEntryPath(w.file), "/docs/readme.txt");
    EXPECT_EQ(GetEntryPath(leaf), "/docs/deep/It's here.txt");
    // An unknown ID gives an empty path, which stays distinct from the "/" of a root.
    EXPECT_EQ(GetEntryPath(999999), "");
}

INSTANTIATE_ON_BOTH_ENGINES(LookupsTest);

}  // namespace
