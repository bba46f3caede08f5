#pragma once
// IP admission rules of a domain: the editor's rule texts, their pattern grammar,
// and the match of an address against a rule.

#include <array>
#include <string>
#include <string_view>

struct OctetRange {
    int lo = 0;
    int hi = 255;
};

struct BlockRule {
    bool allow = false;
    std::array<OctetRange, 4> octets;
};

// The grammar the Admit and Block buttons check: four octet patterns, each "*",
// a number 0-255, or a strictly rising range "a-b", joined by ".".
bool IsValidPattern(std::string_view pattern);

// "Allow\t" or "Block\t" and the octets as the editor shows them ("*" for 0-255).
std::string RuleText(const BlockRule& rule);

// A list entry: a six-character prefix ("Allow\t", "Admit\t", "Block\t") and a pattern.
// Entries starting with "A" admit.
BlockRule ParseRuleText(std::string_view text);

// Reads a dotted address the way the admission test does: a number, skip one
// character, four times. Missing parts read as 0.
std::array<int, 4> SplitAddress(std::string_view address);

bool RuleMatches(const BlockRule& rule, const std::array<int, 4>& address);
