/*
 * Drives the rule page through its own buttons, edit field and list, as a user would. Beeps and
 * messages go to callbacks that the fixture records, so a refused action can be checked without a
 * dialog. Rules and SetRules carry the list out of one page and into another.
 */
#include "tree/DomainBlock.h"

#include "platform/Operator.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class DomainBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.SetBeep([this] { ++beeps; });
        page.SetTell([this](const std::string& t) { told.push_back(t); });
    }
    // Buttons are found by their full caption, ampersand included. The ASSERT leaves Click alone,
    // so the calling test carries on after a failure.
    void Click(const char* text)
    {
        QPushButton* b = page.Button(text);
        ASSERT_NE(b, nullptr) << text;
        b->click();
    }
    void Type(const char* text) { page.PatternEdit()->setText(text); }
    // Sets the current row and the selection, which Qt tracks separately.
    void Select(int row)
    {
        page.RuleList()->setCurrentRow(row);
        page.RuleList()->item(row)->setSelected(true);
    }

    // op is declared before page because page is constructed with it, and so also outlives it.
    CConsoleOperator op;
    CDomainBlock page{op};
    int beeps = 0;
    std::vector<std::string> told;
};

TEST_F(DomainBlockTest, AddsValidPatternsAndRefusesOthers)
{
    Type("10.*.*.*");
    Click("&Block-->");
    Type("007.1.1.1");
    Click("&Admit-->");
    // An accepted pattern clears the field, ready for the next one.
    EXPECT_TRUE(page.PatternEdit()->text().isEmpty());
    Type("1.2.3");
    Click("&Admit-->");
    EXPECT_EQ(told, std::vector<std::string>{"Invalid filter format."});
    EXPECT_EQ(page.PatternEdit()->text(), "1.2.3");  // kept for correcting
    EXPECT_EQ(page.RuleTexts(), (std::vector<std::string>{"Block\t10.*.*.*", "Admit\t007.1.1.1"}));

    // OK stores, reopening shows the stored form.
    auto rules = page.Rules();
    CDomainBlock reopened(op);
    reopened.SetRules(rules);
    // The open page lists rules as typed; passing them through Rules and SetRules turns Admit into
    // Allow and 007 into 7.
    EXPECT_EQ(reopened.RuleTexts(), (std::vector<std::string>{"Block\t10.*.*.*", "Allow\t7.1.1.1"}));
}

TEST_F(DomainBlockTest, DeleteUpAndDownBeepWhereTheyCannotAct)
{
    page.SetRules({ParseRuleText("Allow\t1.*.*.*"), ParseRuleText("Block\t2.*.*.*"), ParseRuleText("Block\t3.*.*.*")});
    Click("&Delete");
    Click("&Up");
    Click("&Down");
    // SetRules leaves nothing selected, so each of the three buttons beeps once.
    EXPECT_EQ(beeps, 3);  // nothing selected

    Select(0);
    Click("&Up");
    EXPECT_EQ(beeps, 4);  // already first
    Click("&Down");
    EXPECT_EQ(page.RuleTexts()[1], "Allow\t1.*.*.*");
    EXPECT_EQ(page.RuleList()->currentRow(), 1);  // stays selected
    Click("&Down");
    Click("&Down");
    // Of these two clicks the first moves the rule from row 1 to row 2 and the second can go no
    // further, so one beep is added.
    EXPECT_EQ(beeps, 5);  // already last
    EXPECT_EQ(page.RuleTexts()[2], "Allow\t1.*.*.*");
    Click("&Delete");
    EXPECT_EQ(page.RuleTexts(), (std::vector<std::string>{"Block\t2.*.*.*", "Block\t3.*.*.*"}));
    page.RuleList()->clear();
    EXPECT_TRUE(page.Rules().empty());
}

}  // namespace
