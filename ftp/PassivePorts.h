#pragma once
// The "PassivePorts" setting: the ports PASV listens on. Empty is any port; "50000-50100" is
// that range, both ends included ("50000" alone is one port).

#include <optional>
#include <string_view>
#include <utility>

struct PortRange {
    unsigned first = 0;
    unsigned last = 0;
};

// The range a value names; none for an empty value or one that names no range (which then
// reads as empty). Blanks around the numbers are allowed.
std::optional<PortRange> ParsePassivePorts(std::string_view text);

// Whether the value may be stored: empty, or a range of ports 1 to 65535, first not after last.
bool IsPassivePortsValue(std::string_view text);
