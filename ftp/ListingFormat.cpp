#include "ftp/ListingFormat.h"

#include "platform/LocalTime.h"

#include <cstdio>

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

std::string FormatListDate(std::int64_t when, std::time_t now)
{
    const std::tm tm = LocalTime(when);
    const std::tm today = LocalTime(static_cast<std::int64_t>(now));
    char buf[32];
    if (tm.tm_year == today.tm_year)
        std::snprintf(buf, sizeof buf, "%s %02d %02d:%02d", kMonths[tm.tm_mon], tm.tm_mday, tm.tm_hour, tm.tm_min);
    else
        std::snprintf(buf, sizeof buf, "%s %02d %04d ", kMonths[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900);
    return buf;
}

std::string FormatLongLine(const ListEntry& e, bool statForm, std::time_t now)
{
    static const char kLetters[] = "rwxrwxrwx";
    char mode[11];
    mode[0] = statForm ? (e.link ? 'l' : e.directory ? 'd' : '-') : (e.directory || e.link ? 'd' : '-');
    for (int i = 0; i < 9; ++i)
        mode[i + 1] = e.bits[i] ? kLetters[i] : '-';
    mode[10] = '\0';
    const long long size = statForm ? e.size : (e.size < 0 ? 0 : e.size);
    char line[1024];
    std::snprintf(line, sizeof line, "%s   1 %8.8s %8.8s %9lld %s %s\r\n", mode, e.owner.c_str(), e.group.c_str(),
                  size, FormatListDate(e.modified, now).c_str(), e.name.c_str());
    return line;
}
