#pragma once
// The lines of LIST and of STAT with a path.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

struct ListEntry {
    bool directory = false;
    bool link = false;
    bool bits[9] = {};  // user, group, other; each read, write, execute
    std::string_view owner;
    std::string_view group;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::string_view name;
};

// The long line. statForm: "l" marks links and sizes show as stored; otherwise links
// show as "d" and negative sizes as 0. `now` decides which date form is used.
std::string FormatLongLine(const ListEntry& entry, bool statForm, std::time_t now);

// The same line appended to `out`, for a listing that writes many: `thisYear` is the local year
// of the listing's now (as tm_year, years since 1900).
void AppendLongLine(std::string& out, const ListEntry& entry, bool statForm, int thisYear);
int ListingYear(std::time_t now);

// "%b %d %H:%M" this year, "%b %d %Y " otherwise, with English month names: 12 characters.
std::string FormatListDate(std::int64_t when, std::time_t now);
