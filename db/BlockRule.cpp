/*
 * Checks, prints, parses and applies four-part address rules. IsValidPattern is the strict gate
 * for typed patterns, while ParseRuleText reads a list entry leniently and reports no errors.
 * RuleText writes the form that ParseRuleText reads back. For a match, SplitAddress turns the
 * address into four numbers and RuleMatches compares them with the rule's ranges.
 */
#include "db/BlockRule.h"

#include <cstdio>

namespace {

// What has been read of the current octet. In a range, value holds the lower number until the dash
// moves it to low, then collects the upper one.
struct OctetState {
    long value = 0;
    bool digits = false;
    bool star = false;
    bool inRange = false;
    long low = 0;
};

// The test applied at each "." and at the end of the text.
bool OctetComplete(const OctetState& s)
{
    if (!s.digits && !s.star)
        return false;
    // A star as the upper end, as in "5-*", gets past the character loop and is refused here.
    if (s.star && s.inRange)
        return false;
    if (s.digits && (s.value < 0 || s.value > 255))
        return false;
    // The range must rise strictly: "5-9" passes, "5-5" and "9-5" do not.
    if (s.inRange && !(s.low < s.value))
        return false;
    return true;
}

}  // namespace

bool IsValidPattern(std::string_view pattern)
{
    OctetState s;
    int dots = 0;
    for (char c : pattern) {
        if (c >= '0' && c <= '9') {
            // A star stands alone in its octet, so "*1" fails here and "1*" fails in the star
            // branch.
            if (s.star)
                return false;
            s.value = s.value * 10 + (c - '0');
            if (s.value > 100000)
                s.value = 100000;  // far out of range already; keep it from overflowing
            s.digits = true;
        } else if (c == '.') {
            if (!OctetComplete(s))
                return false;
            ++dots;
            s = OctetState{};
        } else if (c == '-') {
            // Refuses a dash with no number before it, a second dash, and a lower bound above 255,
            // which OctetComplete does not test.
            if (s.inRange || !s.digits || s.value < 0 || s.value > 255)
                return false;
            s.low = s.value;
            s.value = 0;
            s.digits = false;
            s.inRange = true;
        } else if (c == '*') {
            if (s.star || s.digits)
                return false;
            s.star = true;
        } else {
            return false;
        }
    }
    // The last octet has no dot after it, so it is tested here; three dots make four octets.
    return dots == 3 && OctetComplete(s);
}

std::string RuleText(const BlockRule& rule)
{
    std::string out = rule.allow ? "Allow\t" : "Block\t";
    for (int i = 0; i < 4; ++i) {
        const OctetRange& o = rule.octets[i];
        char buf[32];
        const char* dot = i < 3 ? "." : "";
        // The full range must be tested before the general case, or it would print as "0-255"
        // instead of "*".
        if (o.lo == 0 && o.hi == 255)
            std::snprintf(buf, sizeof buf, "*%s", dot);
        else if (o.lo == o.hi)
            std::snprintf(buf, sizeof buf, "%d%s", o.lo, dot);
        else
            std::snprintf(buf, sizeof buf, "%d-%d%s", o.lo, o.hi, dot);
        out += buf;
    }
    return out;
}

BlockRule ParseRuleText(std::string_view text)
{
    BlockRule rule;
    rule.allow = !text.empty() && text[0] == 'A';
    // Skips the prefix by length alone. A text of six characters or fewer leaves nothing to parse,
    // and every octet keeps its default of 0-255.
    std::size_t i = text.size() > 6 ? 6 : text.size();
    auto readNumber = [&](int& out) {
        long v = 0;
        bool any = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + (text[i] - '0');
            // Capping at each digit keeps the number in range and stops a long run of digits from
            // overflowing.
            if (v > 255)
                v = 255;
            ++i;
            any = true;
        }
        out = static_cast<int>(v);
        return any;
    };
    for (int k = 0; k < 4 && i < text.size(); ++k) {
        OctetRange& o = rule.octets[k];
        if (text[i] == '*') {
            o = OctetRange{0, 255};
            ++i;
        } else {
            readNumber(o.lo);
            // A single number becomes a range of one: "7" gives 7-7, and "7-9" then replaces the
            // upper end with 9.
            o.hi = o.lo;
            if (i < text.size() && text[i] == '-') {
                ++i;
                readNumber(o.hi);
            }
        }
        if (i < text.size() && text[i] == '.')
            ++i;
    }
    return rule;
}

std::array<int, 4> SplitAddress(std::string_view address)
{
    std::array<int, 4> out{0, 0, 0, 0};
    std::size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        long v = 0;
        while (i < address.size() && address[i] >= '0' && address[i] <= '9') {
            v = v * 10 + (address[i] - '0');
            // The cap prevents overflow but stays far above 255, so an oversized part such as 300
            // falls outside even a "*" octet and matches no such rule.
            if (v > 100000)
                v = 100000;
            ++i;
        }
        out[k] = static_cast<int>(v);
        if (i < address.size())
            ++i;  // the one character after the digits
    }
    return out;
}

// Both ends of each range are included. Whether a match admits or blocks is left to the caller, as
// allow is not looked at here.
bool RuleMatches(const BlockRule& rule, const std::array<int, 4>& a)
{
    for (int k = 0; k < 4; ++k)
        if (a[k] < rule.octets[k].lo || a[k] > rule.octets[k].hi)
            return false;
    return true;
}
