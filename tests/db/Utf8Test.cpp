// Which byte strings are well-formed UTF-8: the rule a PostgreSQL database applies to text.

#include "db/StorableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name becomes the test's suffix, so it must be unique and hold just letters, digits and
// underscores.
struct Case {
    const char* name;
    std::string text;
    bool valid;
};

// Some literals are split because a hex escape swallows every hex digit after it: "\x9f" followed
// by "e" would read as \x9fe. The limits come in pairs: f4 8f bf bf is U+10FFFF, while f4 90 80 80
// would be 0x110000. c0 af spells "/" (0x2f) in two bytes where one is enough.
const Case kCases[] = {
    {"empty", "", true},
    {"ascii", "readme.txt", true},
    {"two_bytes",
     "Gr\xc3\xbc\xc3\x9f"
     "e.txt",
     true},
    {"three_bytes", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", true},
    {"four_bytes", "\xf0\x9f\x93\x81", true},
    {"highest", "\xf4\x8f\xbf\xbf", true},
    {"latin1", "caf\xe9.txt", false},
    {"lone_continuation",
     "a\x80"
     "b",
     false},
    {"cut_short_at_end", "a\xc3", false},
    {"cut_short_in_middle",
     "\xe6\x97"
     "a",
     false},
    {"overlong_two", "\xc0\xaf", false},
    {"overlong_three", "\xe0\x80\xaf", false},
    {"surrogate", "\xed\xa0\x80", false},
    {"past_10ffff", "\xf4\x90\x80\x80", false},
    {"byte_ff", "\xff", false},
};

class Utf8Cases : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Cases, Validates)
{
    EXPECT_EQ(IsValidUtf8(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Cases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
