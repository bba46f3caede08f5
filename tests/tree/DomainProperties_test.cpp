// The domain property sheet's procedures on both engines: the default domain's protection,
// name clashes, the text index limit of the columns, and the Blocking page's rules.
#include "db/BlockRule.h"
#include "tests/tree/DeletionFixture.h"
#include "tests/tree/ScriptedPropertySheets.h"
#include "tree/DomainProperties.h"

namespace {

class DomainPropertiesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        defaultDomain = AddHome("Default");
        alpha = AddHome("alpha", "10.0.0.1");
        beta = AddHome("beta", "10.0.0.2");
    }
    void TearDown() override { EngineTest::TearDown(); }

    // Closes the record first so that Open runs with the new filter. The reference is to the one
    // shared member: a later call moves what an earlier reference shows. An id without a row fails
    // the test, but the record is still returned.
    CDBHome& Home(std::int32_t id)
    {
        home.Close();
        home.m_strFilter = SqlFormat("id=%d", id);
        home.Open();
        EXPECT_FALSE(home.IsEOF());
        return home;
    }

    CScriptedOperator op;
    CScriptedPropertySheets sheets;
    CDomainProperties properties{op, sheets};
    CDBHome home;
    std::int32_t defaultDomain = 0, alpha = 0, beta = 0;
};

// The saved case has to come first, since the three refused ones check that its texts are still
// there.
TEST_P(DomainPropertiesTest, DefaultDomainKeepsNameAndIpButTakesItsTexts)
{
    struct Case {
        const char* name;
        const char* ip;
        bool saved;
    };
    const Case cases[] = {
        {"Default", "", true},
        {"Other", "", false},
        {"default", "", false},  // exact comparison
        {"Default", "10.0.0.9", false},
    };
    for (const Case& c : cases) {
        op.told.clear();
        sheets.domainSteps.push_back([&](DomainSheetValues& v) {
            v.name = c.name;
            v.ip = c.ip;
            v.motd = std::string("motd for ") + c.name + c.ip;
            v.textHeader = "head";
            v.textFooter = "foot";
        });
        const std::string result = properties.EditDomain(defaultDomain);
        // After a refusal the stored name is returned, not the one typed: "Other" gives "Default".
        EXPECT_EQ(result, c.saved ? c.name : "Default");
        const CDBHome& h = Home(defaultDomain);
        EXPECT_EQ(h.m_Name.Value(), "Default");
        EXPECT_EQ(h.m_IP.Value(), "");
        if (c.saved) {
            EXPECT_TRUE(op.told.empty());
            EXPECT_EQ(h.m_MOTD.Value(), "motd for Default");
            EXPECT_EQ(h.m_TextHeader.Value(), "head");
            EXPECT_EQ(h.m_TextFooter.Value(), "foot");
        } else {
            EXPECT_EQ(op.told, std::vector<std::string>{"The name and IP may not be set for the default domain."});
            EXPECT_EQ(h.m_MOTD.Value(), "motd for Default") << "kept from the saved case";
        }
    }
}

TEST_P(DomainPropertiesTest, RenamingOntoAnotherDomainIsRefusedAndUnchangedNameSaves)
{
    // "BETA" clashes with "beta", so this check ignores case, unlike the exact one for the default
    // domain. The whole edit is dropped, the motd included.
    sheets.domainSteps.push_back([](DomainSheetValues& v) {
        v.name = "BETA";
        v.motd = "dropped";
    });
    EXPECT_EQ(properties.EditDomain(alpha), "alpha");
    EXPECT_EQ(op.told, std::vector<std::string>{"A domain by the name 'BETA' already exists."});
    EXPECT_EQ(Home(alpha).m_MOTD.Value(), "");
    EXPECT_EQ(sheets.domainShown.size(), 1u);  // not shown again

    op.told.clear();
    // The name is left as shown. The domain finds its own row under that name, which must not
    // count as a clash.
    sheets.domainSteps.push_back([](DomainSheetValues& v) {
        v.ip = "10.0.0.7";
        v.motd = "hello";
    });
    EXPECT_EQ(properties.EditDomain(alpha), "alpha");
    EXPECT_TRUE(op.told.empty());
    EXPECT_EQ(Home(alpha).m_IP.Value(), "10.0.0.7");
    // home still stands on alpha from the Home call in the line above.
    EXPECT_EQ(home.m_MOTD.Value(), "hello");

    sheets.domainSteps.push_back([](DomainSheetValues& v) { v.name = "gamma"; });
    EXPECT_EQ(properties.EditDomain(alpha), "gamma");
    EXPECT_EQ(Home(alpha).m_Name.Value(), "gamma");
    // The values are recorded before the step renames, so the last showing still has "alpha", with
    // the IP saved by the edit before it.
    EXPECT_EQ(sheets.domainShown.back().name, "alpha");
    EXPECT_EQ(sheets.domainShown.back().ip, "10.0.0.7");
}

TEST_P(DomainPropertiesTest, CancelKeepsTheDomain)
{
    // No step is queued, so the sheet is cancelled; the caller still gets the name. An id without
    // a row gives an empty string instead.
    EXPECT_EQ(properties.EditDomain(beta), "beta");
    EXPECT_EQ(sheets.domainShown.size(), 1u);
    EXPECT_EQ(Home(beta).m_IP.Value(), "10.0.0.2");
    EXPECT_EQ(properties.EditDomain(999999), "");
}

TEST_P(DomainPropertiesTest, IndexTextsBeyondTheColumnAreRefusedAndShownAgain)
{
    const std::string fits(255, 'h');
    const std::string tooLong(256, 'f');
    sheets.domainSteps.push_back([&](DomainSheetValues& v) {
        v.textHeader = fits;
        v.textFooter = tooLong;
        v.motd = "m";
    });
    sheets.domainSteps.push_back([&](DomainSheetValues& v) {
        EXPECT_EQ(v.textFooter, tooLong);  // the operator's own text, to shorten
        EXPECT_EQ(v.motd, "m");
        v.textFooter = "\xC3\xA9" + std::string(254, 'f');  // 255 characters, 256 bytes
    });
    EXPECT_EQ(properties.EditDomain(beta), "beta");
    EXPECT_EQ(op.told, std::vector<std::string>{
                           "The header and footer for text based indexes may not be longer than 255 characters."});
    const CDBHome& h = Home(beta);
    EXPECT_EQ(h.m_TextHeader.Value(), fits);
    EXPECT_EQ(h.m_TextFooter.Value(), "\xC3\xA9" + std::string(254, 'f'));
    EXPECT_EQ(h.m_MOTD.Value(), "m");

    // Cancel on the second showing abandons the edit.
    op.told.clear();
    sheets.domainSteps.push_back([&](DomainSheetValues& v) { v.textHeader = tooLong; });
    EXPECT_EQ(properties.EditDomain(beta), "beta");
    EXPECT_EQ(op.told.size(), 1u);
    EXPECT_EQ(Home(beta).m_TextHeader.Value(), fits);
}

// Both cases hand back the same new rule; only rulesShown decides whether it replaces the stored
// one.
TEST_P(DomainPropertiesTest, RulesAreRewrittenOnlyWhenTheBlockingPageWasOpened)
{
    SaveBlockRules(alpha, {ParseRuleText("Block\t10.*.*.*")});
    // The rule is read from the word "Admit" but written back as "Allow", which is why the second
    // case expects a different text.
    const BlockRule admit = ParseRuleText("Admit\t192.168.1.*");
    struct Case {
        bool shown;
        const char* name;  // "beta" is refused, yet the page's OK stands
        std::vector<std::string> texts;
    };
    // The order matters: the first case leaves the Block rule stored, and the second then replaces
    // it.
    const Case cases[] = {
        {false, "alpha", {"Block\t10.*.*.*"}},
        {true, "beta", {"Allow\t192.168.1.*"}},
    };
    for (const Case& c : cases) {
        sheets.domainSteps.push_back([&](DomainSheetValues& v) {
            EXPECT_EQ(v.id, alpha);
            v.name = c.name;
            v.rules = {admit};
            v.rulesShown = c.shown;
        });
        properties.EditDomain(alpha);
        std::vector<std::string> texts;
        for (const BlockRule& r : LoadBlockRules(alpha))
            texts.push_back(RuleText(r));
        EXPECT_EQ(texts, c.texts) << c.shown;
    }
    ASSERT_EQ(sheets.domainShown.size(), 2u);
    EXPECT_EQ(sheets.domainShown[0].rules.size(), 1u);  // the page is given the stored rules
}

// TEST_P bodies run only through an instantiation; this one runs each of them once per engine.
INSTANTIATE_ON_BOTH_ENGINES(DomainPropertiesTest);

}  // namespace
