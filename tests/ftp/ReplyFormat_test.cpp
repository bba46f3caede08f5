/*
 * Checks how reply text is split into coded lines, with a dash after the code on all but the last,
 * and the shape of the time text.
 */
#include "ftp/FtpSession.h"

#include <gtest/gtest.h>

namespace {

// In the fourth case the blank tail is dropped, so "last" becomes the final line.
TEST(ReplyFormat, MultiLine)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "220 \r\n"},
        {"one line", "220 one line\r\n"},
        {"one line\r\n", "220 one line\r\n"},
        {"first\r\nsecond\r\nthird", "220-first\r\n220-second\r\n220 third\r\n"},
        {"first\r\nlast\r\n  \t\r\n", "220-first\r\n220 last\r\n"},
        // The character after a carriage return is dropped unread, whatever it is.
        {"a\rXb", "220-a\r\n220 b\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMultiLine(c.text, "220"), c.expected) << c.text;
}

TEST(ReplyFormat, AscTimeIsTwentyFourCharacters)
{
    std::string t = AscTime(0);
    // The C asctime text without its newline.
    EXPECT_EQ(t.size(), 24u) << t;
    EXPECT_EQ(t.find('\n'), std::string::npos);
}

}  // namespace
