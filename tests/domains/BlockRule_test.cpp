/*
 * Checks address rules from pattern to decision: which patterns are accepted, how rule text is
 * parsed and written back, and how an ordered list settles an address. Rule text is a verb, a tab
 * and four dotted parts. Blocked joins the pieces by splitting the address, parsing each rule and
 * stopping at the first match.
 */
#include "db/BlockRule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each part is a star, a number from 0 to 255, or a range whose low end is strictly below its high
// end: 0-127 passes, 5-5 and 9-3 do not. Leading zeros are accepted, blanks are not, and a
// twenty-digit number must be refused, not wrapped into range.
TEST(BlockRule, PatternGrammar)
{
    struct Case {
        const char* pattern;
        bool valid;
    } cases[] = {
        {"*.*.*.*", true},
        {"192.168.1.*", true},
        {"10.0.0-127.5", true},
        {"007.1.1.1", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"0-255.1-2.254-255.*", true},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"256.1.1.1", false},
        {"1.2.3.256", false},
        {"5-5.1.1.1", false},
        {"9-3.1.1.1", false},
        {"1*.1.1.1", false},
        {"*1.1.1.1", false},
        {"*-5.1.1.1", false},
        {"1-*.1.1.1", false},
        {"**.1.1.1", false},
        {"1-2-3.1.1.1", false},
        {"1-.1.1.1", false},
        {"-1.1.1.1", false},
        {"", false},
        {"1..1.1", false},
        {"1.1.1.", false},
        {" 1.1.1.1", false},
        {"1.1.1.1 ", false},
        {"a.b.c.d", false},
        {"99999999999999999999.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidPattern(c.pattern), c.valid) << '"' << c.pattern << '"';
}

// Writing a parsed rule normalises it: Admit becomes Allow, 007 becomes 7 and 0-255 becomes a
// star. The shown form must then come back unchanged from a second pass.
TEST(BlockRule, StoredAndShownFormsRoundTrip)
{
    struct Case {
        const char* entered;  // as the list holds it after Admit/Block
        const char* shown;    // after storing and reopening
    } cases[] = {
        {"Admit\t*.*.*.*", "Allow\t*.*.*.*"},           {"Block\t007.1.1.1", "Block\t7.1.1.1"},
        {"Admit\t10.0.0-127.5", "Allow\t10.0.0-127.5"}, {"Block\t0-255.2.3.4", "Block\t*.2.3.4"},
        {"Allow\t192.168.1.*", "Allow\t192.168.1.*"},
    };
    for (const auto& c : cases) {
        BlockRule stored = ParseRuleText(c.entered);
        EXPECT_EQ(RuleText(stored), c.shown) << c.entered;
        EXPECT_EQ(RuleText(ParseRuleText(c.shown)), c.shown);
    }
    BlockRule r = ParseRuleText("Block\t10.0.0-127.5");
    EXPECT_FALSE(r.allow);
    EXPECT_EQ(r.octets[2].lo, 0);
    EXPECT_EQ(r.octets[2].hi, 127);
    // Bounds are inclusive, and a single number is stored as a range with equal ends.
    EXPECT_EQ(r.octets[3].lo, 5);
    EXPECT_EQ(r.octets[3].hi, 5);
}

// The admission decision over an ordered list: the first matching rule decides.
bool Blocked(const std::vector<const char*>& rules, const char* address)
{
    auto a = SplitAddress(address);
    for (const char* t : rules) {
        BlockRule r = ParseRuleText(t);
        if (RuleMatches(r, a))
            return !r.allow;
    }
    // An address that no rule matches is admitted, so an empty list blocks nobody.
    return false;
}

TEST(BlockRule, FirstMatchingRuleDecides)
{
    struct Case {
        std::vector<const char*> rules;
        const char* address;
        bool blocked;
    } cases[] = {
        {{}, "10.1.2.3", false},
        {{"Block\t10.*.*.*", "Allow\t10.1.*.*"}, "10.1.2.3", true},
        {{"Allow\t10.1.*.*", "Block\t10.*.*.*"}, "10.1.2.3", false},
        {{"Allow\t10.1.*.*", "Block\t*.*.*.*"}, "10.2.0.1", true},
        {{"Allow\t10.1.*.*", "Block\t*.*.*.*"}, "10.1.9.9", false},
        {{"Block\t127.0.0.1-9"}, "127.0.0.9", true},
        {{"Block\t127.0.0.1-9"}, "127.0.0.10", false},
        {{"Block\t*.*.*.*"}, "0.0.0.0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blocked(c.rules, c.address), c.blocked) << c.address;
}

TEST(BlockRule, SplitAddressReadsFourNumbers)
{
    EXPECT_EQ(SplitAddress("192.168.10.200"), (std::array<int, 4>{192, 168, 10, 200}));
    // Parts absent from the address read as 0.
    EXPECT_EQ(SplitAddress("1.2"), (std::array<int, 4>{1, 2, 0, 0}));
}

}  // namespace
