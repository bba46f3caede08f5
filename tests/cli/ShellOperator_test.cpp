#include "cli/Outcome.h"
#include "cli/ShellOperator.h"

#include <gtest/gtest.h>

TEST(ShellOperator, QuestionsAnswerNoUnlessYesWasGiven)
{
    struct Case {
        bool yes;
        OperatorButtons buttons;
        OperatorAnswer expected;
    };
    const Case cases[] = {
        {false, OperatorButtons::YesNo, OperatorAnswer::No},
        {false, OperatorButtons::OkCancel, OperatorAnswer::Cancel},
        {false, OperatorButtons::YesNoCancel, OperatorAnswer::No},
        {true, OperatorButtons::YesNo, OperatorAnswer::Yes},
        {true, OperatorButtons::OkCancel, OperatorAnswer::Ok},
        {true, OperatorButtons::YesNoCancel, OperatorAnswer::Yes},
    };
    for (const Case& c : cases) {
        CShellOperator op(c.yes);
        // Whatever the window's default button is.
        EXPECT_EQ(op.Ask("Sure?", c.buttons, OperatorAnswer::Yes, OperatorIcon::Question), c.expected);
        EXPECT_EQ(op.Declined().empty(), c.yes);
    }
}

TEST(ShellOperator, ADeclinedQuestionBecomesTheRefusalNamingTheFlag)
{
    CShellOperator op(false);
    op.Ask("First question?", OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorIcon::Question);
    op.Ask("Second question?", OperatorButtons::YesNo, OperatorAnswer::Yes, OperatorIcon::Question);
    try {
        op.ThrowIfNotDone(true);
        FAIL() << "no refusal";
    } catch (const CRefusal& e) {
        EXPECT_STREQ(e.what(), "First question?\nNot done: give --yes to answer Yes.");
    }
    CShellOperator create(false);
    create.AnswerYes(false, "--create");
    create.Ask("Path does not exist.  Create?", OperatorButtons::OkCancel, OperatorAnswer::Ok, OperatorIcon::Question);
    EXPECT_THROW(
        {
            try {
                create.ThrowIfNotDone(true);
            } catch (const CRefusal& e) {
                EXPECT_NE(std::string(e.what()).find("give --create"), std::string::npos);
                throw;
            }
        },
        CRefusal);
}

TEST(ShellOperator, WarningsAndErrorsRefuseInformationDoesNot)
{
    const std::pair<OperatorIcon, bool> cases[] = {{OperatorIcon::Information, false},
                                                   {OperatorIcon::Question, false},
                                                   {OperatorIcon::Warning, true},
                                                   {OperatorIcon::Error, true}};
    for (const auto& [icon, refused] : cases) {
        CShellOperator op(false);
        testing::internal::CaptureStderr();
        op.Tell("Told.", icon);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Told.\n");
        EXPECT_EQ(op.Refused(), refused);
        if (refused)
            EXPECT_THROW(op.ThrowIfNotDone(true), CRefusal);
        else
            EXPECT_NO_THROW(op.ThrowIfNotDone(true));
    }
    CShellOperator op(true);
    EXPECT_THROW(op.ThrowIfNotDone(false), CRefusal);
    testing::internal::CaptureStderr();
    EXPECT_EQ(op.Pick("Select Domain", {"Default"}, 0), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(op.Refused());
}
