/*
 * Converts between epoch seconds and local civil time, asking the C library about an hour only
 * when its slot does not hold it. Each direction has its own 64-slot table per thread, so no lock
 * is needed: LocalTime keys it by UTC hour, FromLocalTime by local hour. A steady slot reduces the
 * conversion to arithmetic with one offset; other hours go to the C library on every call. A
 * filled slot keeps its offset until another hour replaces it.
 */
#include "platform/LocalTime.h"

#include <climits>

namespace {

constexpr std::int64_t kHour = 3600;
constexpr int kSlots = 64;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Division truncates toward zero, so times before 1970 need the correction: -1 / 3600 gives 0,
    // but second -1 belongs to hour -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// One hour's zone: the same offset from its first second to its last, or not usable.
struct Slot {
    // No real hour equals this value, so an unused slot never matches.
    std::int64_t hour = INT64_MIN;
    bool steady = false;
    long offset = 0;
    int isdst = 0;
    const char* zone = nullptr;
};

std::tm SystemLocal(std::int64_t when)
{
    std::time_t t = static_cast<std::time_t>(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::int64_t SystemFromLocal(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Leaves it to mktime to decide whether daylight saving applies.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days, so that dividing by 365 cannot run into the next
    // year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0: doy 306 gives mp 10, which is January, and the year then moves
    // up by one.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

std::tm LocalTime(std::int64_t when)
{
    thread_local Slot slots[kSlots];
    const std::int64_t hour = FloorDiv(when, kHour);
    Slot& slot = slots[static_cast<std::uint64_t>(hour) % kSlots];
    if (slot.hour != hour) {
        const std::tm first = SystemLocal(hour * kHour);
        const std::tm last = SystemLocal(hour * kHour + kHour - 1);
        slot.hour = hour;
        // A clock change inside the hour makes its two ends differ, and one offset cannot serve
        // both sides.
        slot.steady = first.tm_gmtoff == last.tm_gmtoff && first.tm_isdst == last.tm_isdst;
        slot.offset = first.tm_gmtoff;
        slot.isdst = first.tm_isdst;
        slot.zone = first.tm_zone;
    }
    if (!slot.steady)
        return SystemLocal(when);
    const std::int64_t local = when + slot.offset;
    const std::int64_t days = FloorDiv(local, 86400);
    const std::int64_t secs = local - days * 86400;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    std::tm tm{};
    tm.tm_year = static_cast<int>(y - 1900);
    tm.tm_mon = static_cast<int>(m) - 1;
    tm.tm_mday = static_cast<int>(d);
    tm.tm_hour = static_cast<int>(secs / 3600);
    tm.tm_min = static_cast<int>(secs / 60 % 60);
    tm.tm_sec = static_cast<int>(secs % 60);
    tm.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
    tm.tm_isdst = slot.isdst;
    tm.tm_gmtoff = slot.offset;
    tm.tm_zone = slot.zone;
    return tm;
}

std::int64_t FromLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    // Fields out of their ranges are the C library's to normalise.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return SystemFromLocal(year, month, day, hour, minute, second);
    thread_local Slot slots[kSlots];
    // A day past the month's end rolls over here: 30 February 2023 counts as 2 March.
    const std::int64_t local = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                               hour * 3600 + minute * 60 + second;
    const std::int64_t localHour = FloorDiv(local, kHour);
    Slot& slot = slots[static_cast<std::uint64_t>(localHour) % kSlots];
    if (slot.hour != localHour) {
        // The offset mktime applies at the first and the last second of that local hour.
        const std::int64_t start = localHour * kHour;
        std::int64_t y;
        unsigned m, d;
        CivilFromDays(FloorDiv(start, 86400), y, m, d);
        const int h = static_cast<int>(start - FloorDiv(start, 86400) * 86400) / 3600;
        const std::int64_t first =
            SystemFromLocal(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), h, 0, 0);
        const std::int64_t last =
            SystemFromLocal(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), h, 59, 59);
        slot.hour = localHour;
        slot.offset = static_cast<long>(start - first);
        // Both ends must map with the same offset. At UTC+2, local second 7200 maps to 0 and 10799
        // to 3599, so the offset is 7200 at each. A -1 is mktime's error value, so such an hour
        // stays with the C library.
        slot.steady = first != -1 && last != -1 && start + kHour - 1 - last == slot.offset;
    }
    if (!slot.steady)
        return SystemFromLocal(year, month, day, hour, minute, second);
    return local - slot.offset;
}

std::string FormatLocalTime(const char* format, std::int64_t when)
{
    const std::tm local = LocalTime(when);
    char text[256];
    // strftime returns 0 when the result does not fit, which gives an empty string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}
