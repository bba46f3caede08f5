/*
 * Checks the escaping that lets a text travel as one field of a tab-separated line. The first test
 * sends texts through EscapeField and back, allowing no raw tab or line break in between; the
 * second checks that a line is cut at its raw tabs and each field then unescaped.
 */
#include "platform/LiveProtocol.h"

#include <gtest/gtest.h>

TEST(LiveProtocol, FieldsTravelWholeWhateverTheyHold)
{
    const std::string cases[] = {"",
                                 "plain",
                                 "tab\there",
                                 "line\nfeed",
                                 "cr\r",
                                 "100%",
                                 "%09 is a tab",
                                 "%",
                                 "%4",
                                 "ü日本",
                                 std::string("nul\0byte", 8)};
    for (const std::string& text : cases) {
        const std::string escaped = EscapeField(text);
        EXPECT_EQ(escaped.find_first_of("\t\r\n"), std::string::npos) << escaped;
        EXPECT_EQ(UnescapeField(escaped), text) << escaped;
    }
    // The percent sign must be escaped too: left bare, a text holding "%09" would come back as a
    // tab.
    EXPECT_EQ(EscapeField("a%b\tc"), "a%25b%09c");
}

TEST(LiveProtocol, ALineSplitsAtItsTabsOnly)
{
    // The closing tab yields a sixth, empty field.
    EXPECT_EQ(SplitFields("row\t3\t127.0.0.1\t0\tbob\t"),
              (std::vector<std::string>{"row", "3", "127.0.0.1", "0", "bob", ""}));
    EXPECT_EQ(SplitFields("row\ta%09b\tc%0Ad"), (std::vector<std::string>{"row", "a\tb", "c\nd"}));
    EXPECT_EQ(SplitFields("one"), std::vector<std::string>{"one"});
    // A stray "%" without two hex digits is itself.
    EXPECT_EQ(SplitFields("50%\t%zz"), (std::vector<std::string>{"50%", "%zz"}));
}
