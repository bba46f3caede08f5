// The listing read on both engines: the same entries, values and order as the Directory query's
// records give, across blocks, and for the values the bound columns cannot hold whole.

#include "db/Listing.h"
#include "db/Database.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ListingTest = EngineTest;

using Line = std::tuple<bool, bool, std::string, std::string, std::string, std::int64_t, std::int64_t, std::string>;

std::string Bits(const bool (&b)[9])
{
    std::string s;
    for (bool x : b)
        s += x ? '1' : '0';
    return s;
}

struct Collect : IListingSink {
    std::vector<Line> lines;
    int restarts = 0;
    bool names = false;
    void Restart() override
    {
        ++restarts;
        lines.clear();
    }
    void Row(const ListingRow& r) override
    {
        if (names)
            lines.emplace_back(false, false, "", "", "", 0, 0, std::string(r.name));
        else
            lines.emplace_back(r.directory, r.link, Bits(r.bits), std::string(r.owner), std::string(r.group), r.size,
                               r.modified, std::string(r.name));
    }
};

// What the records of the Directory query say, in the listing's order.
std::vector<Line> Records(const std::string& filter, bool names)
{
    CDBDirectory d;
    d.m_strFilter = filter;
    d.m_strSort = "files.name";
    d.Open();
    std::vector<Line> out;
    for (; !d.IsEOF(); d.MoveNext()) {
        const bool bits[9] = {d.m_UserRead.Value(),  d.m_UserWrite.Value(),  d.m_UserExecute.Value(),
                              d.m_GroupRead.Value(), d.m_GroupWrite.Value(), d.m_GroupExecute.Value(),
                              d.m_OtherRead.Value(), d.m_OtherWrite.Value(), d.m_OtherExecute.Value()};
        if (names)
            out.emplace_back(false, false, "", "", "", 0, 0, d.m_FilesName.Value());
        else
            out.emplace_back(d.m_Directory.Value(), d.m_Link.Value() != 0, Bits(bits), d.m_Login.Value(),
                             d.m_GroupsName.Value(), d.m_Size.Value(), d.m_Modified.Value(), d.m_FilesName.Value());
    }
    return out;
}

void Check(std::int32_t parent, std::optional<std::int32_t> shared, const std::string& filter, std::size_t count)
{
    for (const bool names : {false, true}) {
        SCOPED_TRACE(names ? "names" : "long");
        Collect got;
        got.names = names;
        ReadDirectoryListing(parent, shared, names ? ListingColumns::Names : ListingColumns::Long, got);
        const std::vector<Line> want = Records(filter, names);
        ASSERT_EQ(want.size(), count);
        ASSERT_EQ(got.lines.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(got.lines[i], want[i]) << "row " << i;
    }
}

void SetName(std::int32_t id, const std::string& name)
{
    ExecuteSql(SqlFormat("update files set name='%s' where id=%d", SqlEscape(name).c_str(), id));
}

TEST_P(ListingTest, SameEntriesValuesAndOrderAsTheRecords)
{
    TestWorld w = BuildWorld();
    // More rows than a block holds, added out of order, in both letter cases.
    std::vector<int> order(700);
    for (int i = 0; i < 700; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
        char name[32];
        std::snprintf(name, sizeof name, "%c%04d.bin", i % 3 ? 'f' : 'F', i);
        const std::int32_t id = AddEntry(w.domain, i % 2 ? w.alice : w.bob, w.group, w.docs, name, i % 50 == 0,
                                         i % 7 == 0 ? -1 : i * 1000LL, i % 90 == 0 ? w.root : 0);
        if (i % 11 == 0)
            ExecuteSql(
                SqlFormat("update files set [other read]=yes, [group write]=yes, [user read]=no where id=%d", id));
        if (i % 13 == 0)
            ExecuteSql(SqlFormat("update files set modified=null where id=%d", id));
    }
    // Owner and group that no longer exist (no joined row), long texts, multi-byte names.
    const std::int32_t orphan = AddEntry(w.domain, 9999, 9998, w.docs, "orphan", false, 1);
    const std::int32_t longName = AddEntry(w.domain, w.alice, w.group, w.docs, "x", false);
    SetName(longName, "L" + std::string(300, 'n'));  // cut to 255 characters, as records cut it
    const std::int32_t wide = AddEntry(w.domain, w.alice, w.group, w.docs, "x", false);
    std::string accents;
    for (int i = 0; i < 260; ++i)
        accents += "\xc3\xa9";  // é: 520 bytes, cut after 255 characters
    SetName(wide, accents);
    // A login of 200 characters in 400 bytes: more than its bound column holds, and never cut.
    const std::int32_t longOwner = AddUser(w.domain, w.group, "owner");
    ExecuteSql(SqlFormat("update users set login='%s' where id=%d", accents.substr(0, 400).c_str(), longOwner));
    AddEntry(w.domain, longOwner, w.group, w.docs, "owned by a long login", false);
    ASSERT_GT(orphan, 0);
    Check(w.docs, std::nullopt, SqlFormat("parent=%d", w.docs), 700 + 4 + 1);
}

TEST_P(ListingTest, BytesThatAreNotCharactersAreKeptWhole)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL holds UTF-8 only";
    TestWorld w = BuildWorld();
    // 1500 bytes none of which starts a character: more than the bound column holds, never cut.
    const std::int32_t id = AddEntry(w.domain, w.alice, w.group, w.docs, "x", false);
    SetName(id, std::string(1500, '\x80'));
    Check(w.docs, std::nullopt, SqlFormat("parent=%d", w.docs), 2);
}

TEST_P(ListingTest, ARootAlsoShowsItsGroupsSharedDirectories)
{
    TestWorld w = BuildWorld();
    const std::int32_t shared = AddEntry(w.domain, w.bob, w.group, 0, "team", true, -1);
    const std::int32_t otherGroup = AddGroup(w.domain, "others");
    AddEntry(w.domain, w.bob, otherGroup, 0, "not ours", true, -1);
    ASSERT_GT(shared, 0);
    const std::string filter = SqlFormat("parent=%d or (parent=0 and size<0 and groupid=%d)", w.root, w.group);
    Check(w.root, w.group, filter, 2);  // docs and team
}

TEST_P(ListingTest, AnEmptyDirectoryListsNothing)
{
    TestWorld w = BuildWorld();
    Collect got;
    ReadDirectoryListing(w.file, std::nullopt, ListingColumns::Long, got);
    EXPECT_TRUE(got.lines.empty());
    EXPECT_EQ(got.restarts, 1);
}

INSTANTIATE_ON_BOTH_ENGINES(ListingTest);

}  // namespace
