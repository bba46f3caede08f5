#pragma once
// The line protocol of the live commands on the program's local socket. A request is one
// line: "who", "kick ID", "msg ID TEXT" or "broadcast TEXT" (TEXT runs to the end of the
// line). The answer is any number of data lines, then one closing line: "ok", "ok N" (how
// many connections it reached) or "error TEXT". A data line of "who" is "row" and five
// fields, each after a tab: ID, address, 1 for anonymous or 0, login, anonymous password. A
// server in a cluster lists every instance's sessions, each row with a sixth field, the
// instance, and closes "who" with "ok cluster".
// In a field, "%", tab, CR and LF travel as %25, %09, %0D and %0A. A line that is a
// number is the older show-window message, which gets no answer.

#include <string>
#include <vector>

std::string EscapeField(const std::string& text);
std::string UnescapeField(const std::string& text);

// The tab-separated fields of a line, each unescaped.
std::vector<std::string> SplitFields(const std::string& line);
