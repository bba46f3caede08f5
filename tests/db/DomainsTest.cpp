// Domains on both engines: the choice by local address, admission in rule order, the
// records every domain holds, the edit check and the storage of the rules.
#include "db/Domains.h"
#include "db/Lookups.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/RecordingOperator.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// The base SetUp runs first and the base TearDown last, so the operator is registered only inside
// the engine's own lifetime. Because `op` is a member, it outlives TearDown, and the pointer is
// withdrawn while the object still exists.
class DomainsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetOperator(&op);
    }
    void TearDown() override
    {
        SetOperator(nullptr);
        EngineTest::TearDown();
    }
    // Keeps the order of the texts, which matters because the first rule that fits an address
    // decides.
    static std::vector<BlockRule> Rules(std::initializer_list<const char*> texts)
    {
        std::vector<BlockRule> out;
        for (const char* t : texts)
            out.push_back(ParseRuleText(t));
        return out;
    }
    CRecordingOperator op;
};

TEST_P(DomainsTest, EmptyHomeGetsDefaultWithItsReservedRecords)
{
    EXPECT_TRUE(CreateDomain("Default"));
    EXPECT_FALSE(CreateDomain("Default"));  // already there: nothing more
    DomainChoice d = ChooseDomain("10.9.8.7");
    ASSERT_NE(d.id, 0);
    EXPECT_EQ(d.name, "Default");

    // 0 is the answer for a domain without such a group, so any other value proves that
    // CreateDomain made it.
    EXPECT_NE(GetSystemGroupId(d.id), 0);
    struct Expect {
        const char* login;
        const char* name;
        int maxUsers;
    } users[] = {{"anonymous", "Anonymous User", 255}, {"system", "System", 0}};
    for (const auto& u : users) {
        CDBUser user;
        user.m_strFilter = SqlFormat("login='%s' and domain=%d", u.login, d.id);
        user.Open();
        // Stops the test here, since the field reads below need a current row.
        ASSERT_FALSE(user.IsEOF()) << u.login;
        EXPECT_EQ(user.m_Name.Value(), u.name);
        EXPECT_EQ(user.m_MaxUsers.Value(), u.maxUsers);
        EXPECT_EQ(user.m_StartDirectory.Value(), "/");
        EXPECT_EQ(user.m_Group.Value(), GetSystemGroupId(d.id));
        EXPECT_FALSE(user.m_Locked.Value());
        // Follows the user's root directory ID to its entry. Parent 0 marks a root, and the owner
        // must point back to the same user.
        CDBFile root;
        ASSERT_TRUE(root.OpenById(user.m_RootDirectory.Value())) << u.login;
        EXPECT_EQ(root.m_Parent.Value(), 0);
        EXPECT_EQ(root.m_Title.Value(), "Root Directory");
        EXPECT_EQ(root.m_UserID.Value(), user.m_ID.Value());
        EXPECT_TRUE(root.m_OtherRead.Value() && root.m_OtherExecute.Value());
        EXPECT_FALSE(root.m_OtherWrite.Value());
        // The title "Root Directory" plays no part in the path: a root is plain "/".
        EXPECT_EQ(GetEntryPath(root.m_ID.Value()), "/");
    }
    // Run again: nothing is duplicated.
    CreateDomainRecords(d.id);
    CDBUser all;
    all.m_strFilter = SqlFormat("domain=%d", d.id);
    all.Open();
    int count = 0;
    for (; !all.IsEOF(); all.MoveNext())
        ++count;
    // The two are anonymous and system; a second run that added either again would raise the
    // count.
    EXPECT_EQ(count, 2);
}

TEST_P(DomainsTest, LocalAddressChoosesItsDomain)
{
    ASSERT_TRUE(CreateDomain("Default"));
    std::int32_t other = AddHome("Second", "127.0.0.2");
    EXPECT_EQ(ChooseDomain("127.0.0.2").id, other);
    EXPECT_EQ(ChooseDomain("127.0.0.2").name, "Second");
    EXPECT_EQ(ChooseDomain("127.0.0.1").name, "Default");
    // The quotes must count as part of the address. Read as SQL, the condition would hold for
    // every row; as text it equals no domain's address, so the default is chosen.
    EXPECT_EQ(ChooseDomain("127.0.0.2' or '1'='1").name, "Default");
}

TEST_P(DomainsTest, FirstMatchingRuleDecidesInSequenceOrder)
{
    ASSERT_TRUE(CreateDomain("Default"));
    const std::int32_t d = ChooseDomain("127.0.0.1").id;
    struct Case {
        std::vector<BlockRule> rules;
        const char* peer;
        bool blocked;
    } cases[] = {
        {{}, "10.1.2.3", false},
        {Rules({"Block\t10.*.*.*", "Allow\t10.1.*.*"}), "10.1.2.3", true},
        {Rules({"Allow\t10.1.*.*", "Block\t10.*.*.*"}), "10.1.2.3", false},
        {Rules({"Allow\t127.0.0.1", "Block\t*.*.*.*"}), "127.0.0.2", true},
        {Rules({"Allow\t127.0.0.1", "Block\t*.*.*.*"}), "127.0.0.1", false},
        {Rules({"Block\t192.168.0-9.*"}), "192.168.10.1", false},
    };
    // Every case saves to the same domain, so each relies on SaveBlockRules replacing the earlier
    // rules, not adding to them.
    for (const auto& c : cases) {
        SaveBlockRules(d, c.rules);
        EXPECT_EQ(IsBlocked(d, c.peer), c.blocked) << c.peer;
    }
    // Stored in order with Sequence 1, 2, 3 ..., and shown in the stored form.
    SaveBlockRules(d, Rules({"Admit\t007.1.1.1", "Block\t0-255.2.3.4", "Block\t5.6.7-8.9"}));
    // Reading back gives the normal form: "Admit" becomes "Allow", 007 becomes 7 and the full
    // range 0-255 becomes *, while the narrower 8-9 stays a range.
    std::vector<std::string> shown;
    for (const auto& r : LoadBlockRules(d))
        shown.push_back(RuleText(r));
    EXPECT_EQ(shown, (std::vector<std::string>{"Allow\t7.1.1.1", "Block\t*.2.3.4", "Block\t5.6.7-8.9"}));
    CDBBlock rows;
    rows.m_strFilter = SqlFormat("domain=%d", d);
    rows.m_strSort = "sequence";
    rows.Open();
    // Sorted by sequence, the rows must count up from 1, so a gap or a repeated number fails.
    int expected = 1;
    for (; !rows.IsEOF(); rows.MoveNext())
        EXPECT_EQ(rows.m_Sequence.Value(), expected++);
    // Deleting every rule leaves none.
    SaveBlockRules(d, {});
    EXPECT_TRUE(LoadBlockRules(d).empty());
}

TEST_P(DomainsTest, EditCheck)
{
    ASSERT_TRUE(CreateDomain("Default"));
    AddHome("Taken");
    // `told` is the one message expected, or null when the edit passes silently. Names are
    // compared without case, yet the message quotes the name as typed. The default domain refuses
    // a new name and also an address given with its name unchanged.
    struct Case {
        const char* former;
        const char* name;
        const char* ip;
        bool ok;
        const char* told;
    } cases[] = {
        {"New", "New", "", true, nullptr},  // a new domain keeping its proposed name is not checked
        {"New", "Taken", "", false, "A domain by the name 'Taken' already exists."},
        {"New", "taken", "", false, "A domain by the name 'taken' already exists."},
        {"Taken", "Taken", "1.2.3.4", true, nullptr},
        {"Taken", "Fresh", "", true, nullptr},
        {"Default", "Default", "", true, nullptr},
        {"Default", "Other", "", false, "The name and IP may not be set for the default domain."},
        {"Default", "Default", "127.0.0.1", false, "The name and IP may not be set for the default domain."},
    };
    for (const auto& c : cases) {
        // Drops the texts of the case before, so that the comparison below sees only this one's.
        op.Clear();
        EXPECT_EQ(CheckDomainEdit(op, c.former, c.name, c.ip), c.ok) << c.former << " -> " << c.name;
        if (c.told)
            EXPECT_EQ(op.Texts(), std::vector<std::string>{c.told});
        else
            EXPECT_TRUE(op.Texts().empty());
    }
}

INSTANTIATE_ON_BOTH_ENGINES(DomainsTest);

}  // namespace
