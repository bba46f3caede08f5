/*
 * Builds the lines of a long directory listing. AppendLongLine does the work on the caller's
 * string and takes the year as an argument, so a listing of many entries needs to work it out only
 * once; FormatLongLine wraps it for a single line. Both the year and the dates are in local time,
 * and years are compared as tm_year.
 */
#include "ftp/ListingFormat.h"

#include "platform/LocalTime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A line is at most this long, cut as a 1024-byte line buffer has always cut it.
constexpr std::size_t kLineLimit = 1023;

// Writes the last two decimal digits of v and returns the place after them, so calls can be
// chained: 7 gives 07, 123 gives 23. v must not be negative.
char* Digits2(char* at, int v)
{
    *at++ = static_cast<char>('0' + v / 10 % 10);
    *at++ = static_cast<char>('0' + v % 10);
    return at;
}

void AppendListDate(std::string& out, std::int64_t when, int thisYear)
{
    const std::tm tm = LocalTime(when);
    char buf[32];
    std::memcpy(buf, kMonths[tm.tm_mon], 3);
    buf[3] = ' ';
    char* p = Digits2(buf + 4, tm.tm_mday);
    *p++ = ' ';
    const int year = tm.tm_year + 1900;
    if (tm.tm_year == thisYear) {
        p = Digits2(p, tm.tm_hour);
        *p++ = ':';
        p = Digits2(p, tm.tm_min);
    } else if (year >= 0 && year <= 9999) {
        // 2019 is written as 20 and then 19; the blank after it makes up the five characters that
        // a time takes.
        p = Digits2(Digits2(p, year / 100), year % 100);
        *p++ = ' ';
    } else {
        // Seven bytes are in use here. A year of up to 11 characters plus its blank stays within
        // the 16 allowed, so the returned length is what was really written.
        p += std::snprintf(p, 16, "%04d ", year);
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
}

// What "%8.8s" makes of a text: at most 8 bytes, up to a NUL, right-aligned in 8.
void AppendField8(std::string& out, std::string_view text)
{
    const std::size_t nul = text.find('\0');
    // A text of 13 bytes keeps its first 8, and "bob" gets five blanks in front.
    const std::size_t n = std::min<std::size_t>(nul == std::string_view::npos ? text.size() : nul, 8);
    out.append(8 - n, ' ');
    out.append(text.data(), n);
}
}  // namespace

int ListingYear(std::time_t now)
{
    return LocalTime(static_cast<std::int64_t>(now)).tm_year;
}

std::string FormatListDate(std::int64_t when, std::time_t now)
{
    std::string date;
    AppendListDate(date, when, ListingYear(now));
    return date;
}

void AppendLongLine(std::string& out, const ListEntry& e, bool statForm, int thisYear)
{
    static const char kLetters[] = "rwxrwxrwx";
    const std::size_t start = out.size();
    char mode[10];
    // The link flag is tested before the directory flag, so in the stat form an entry with both
    // shows as l.
    mode[0] = statForm ? (e.link ? 'l' : e.directory ? 'd' : '-') : (e.directory || e.link ? 'd' : '-');
    for (int i = 0; i < 9; ++i)
        mode[i + 1] = e.bits[i] ? kLetters[i] : '-';
    out.append(mode, sizeof mode);
    out.append("   1 ", 5);
    AppendField8(out, e.owner);
    out.push_back(' ');
    AppendField8(out, e.group);
    char number[32];
    const long long size = statForm ? e.size : (e.size < 0 ? 0 : e.size);
    // Nine is a minimum width: a larger size widens the line instead of being cut, and the longest
    // 64-bit value still fits in the buffer.
    const int n = std::snprintf(number, sizeof number, " %9lld ", size);
    out.append(number, static_cast<std::size_t>(n));
    AppendListDate(out, e.modified, thisYear);
    out.push_back(' ');
    const std::size_t nul = e.name.find('\0');
    out.append(e.name.data(), nul == std::string_view::npos ? e.name.size() : nul);
    out.append("\r\n", 2);
    // The length counts from start, so what out held before this line neither uses up the limit
    // nor gets cut.
    if (out.size() - start > kLineLimit)
        out.resize(start + kLineLimit);
}

std::string FormatLongLine(const ListEntry& e, bool statForm, std::time_t now)
{
    std::string line;
    AppendLongLine(line, e, statForm, ListingYear(now));
    return line;
}
