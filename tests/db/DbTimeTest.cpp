// Dates cross the ODBC boundary as local "YYYY-MM-DD HH:MM:SS" texts.
#include "db/OdbcConnection.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Computes the expected value in local time, so the test holds in any time zone. tm counts years
// from 1900 and months from 0; isdst -1 lets mktime decide on summer time. It also normalises hour
// 24 to midnight of the next day.
std::int64_t Expected(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(DbTime, ReadsTheFormsTheEnginesReturn)
{
    // Text without a complete date gives 0, as the last three rows show.
    struct Case {
        const char* text;
        std::int64_t want;
    } cases[] = {
        {"2031-07-04 23:59:58", Expected(2031, 7, 4, 23, 59, 58)},
        {"2031-07-04 23:59:58.250", Expected(2031, 7, 4, 23, 59, 58)},  // fractions ignored
        {"2026-01-01 00:00:00", Expected(2026, 1, 1, 0, 0, 0)},
        {"2031-07-04", Expected(2031, 7, 4, 0, 0, 0)},            // date only
        {"2031-7-4 1:2:3", Expected(2031, 7, 4, 1, 2, 3)},        // unpadded
        {"2031-07-04 24:00:00", Expected(2031, 7, 4, 24, 0, 0)},  // out of range: normalised
        {"", 0},
        {"not a date", 0},
        {"2031-07", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDbTime(c.text), c.want) << c.text;
}

TEST(DbTime, WritesWhatItReads)
{
    // Formatting and parsing must undo each other to the second. The 19 characters are a fully
    // padded YYYY-MM-DD HH:MM:SS.
    for (std::int64_t t : {0LL, 86399LL, 951782400LL, 1798761599LL, 2145916800LL}) {
        const std::string text = FormatDbTime(t);
        EXPECT_EQ(text.size(), 19u) << text;
        EXPECT_EQ(ParseDbTime(text), t) << text;
    }
}

}  // namespace
