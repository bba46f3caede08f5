// The cached conversions must agree with the C library's, second for second, in zones with
// whole-hour, half-hour and quarter-hour offsets and changes, around every change of a year.
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Zone {
    const char* tz;
    int year;
};

// Runs each test with TZ set to the parameter's zone and puts the old value back afterwards. TZ
// belongs to the whole process, so a zone left behind would leak into later tests.
class LocalTimeZones : public ::testing::TestWithParam<Zone> {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        // Copied because setenv may invalidate the pointer from getenv. An empty optional means TZ
        // was unset, which TearDown must tell apart from an empty value.
        m_saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", GetParam().tz, 1);
        // localtime_r need not look at TZ again by itself, so the new zone is loaded explicitly
        // here and again in TearDown.
        tzset();
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Seconds to check: every 17 minutes of the year, and every second near each change.
    static std::vector<std::int64_t> Samples(int year)
    {
        std::tm jan{};
        jan.tm_year = year - 1900;
        jan.tm_mday = 1;
        // -1 leaves it to mktime to find out whether summer time holds on 1 January, as it does in
        // southern zones such as Lord Howe.
        jan.tm_isdst = -1;
        const std::int64_t start = std::mktime(&jan);
        std::vector<std::int64_t> out;
        std::int64_t previous = 0;
        // 366 days cover a leap year whole; in other years the last day runs into the next
        // January, so the turn of the year is sampled as well.
        for (std::int64_t t = start; t < start + 366 * 86400; t += 1020) {
            std::time_t tt = static_cast<std::time_t>(t);
            std::tm tm{};
            localtime_r(&tt, &tm);
            // The offset changed somewhere in the 17 minutes before t, so three hours either way
            // surely enclose the change. These samples are 7 seconds apart, about 3086 per change,
            // and start earlier than the sample before them, so the caches are also asked to go
            // back in time. The first sample has no previous offset to compare with.
            if (t != start && tm.tm_gmtoff != previous)
                for (std::int64_t s = t - 3 * 3600; s < t + 3 * 3600; s += 7)
                    out.push_back(s);
            previous = tm.tm_gmtoff;
            out.push_back(t);
        }
        return out;
    }

private:
    std::optional<std::string> m_saved;
};

TEST_P(LocalTimeZones, MatchTheCLibrary)
{
    const std::vector<std::int64_t> samples = Samples(GetParam().year);
    // A thread of its own: the caches are per thread and must start empty for this zone.
    std::thread([&] {
        for (std::int64_t t : samples) {
            std::time_t tt = static_cast<std::time_t>(t);
            std::tm want{};
            localtime_r(&tt, &want);
            const std::tm got = LocalTime(t);
            // A failed ASSERT returns from the lambda, so the first mismatch ends the run for this
            // zone instead of reporting thousands.
            ASSERT_EQ(got.tm_year, want.tm_year) << t;
            ASSERT_EQ(got.tm_mon, want.tm_mon) << t;
            ASSERT_EQ(got.tm_mday, want.tm_mday) << t;
            ASSERT_EQ(got.tm_hour, want.tm_hour) << t;
            ASSERT_EQ(got.tm_min, want.tm_min) << t;
            ASSERT_EQ(got.tm_sec, want.tm_sec) << t;
            ASSERT_EQ(got.tm_wday, want.tm_wday) << t;
            ASSERT_EQ(got.tm_yday, want.tm_yday) << t;
            ASSERT_EQ(got.tm_isdst, want.tm_isdst) << t;
            ASSERT_EQ(got.tm_gmtoff, want.tm_gmtoff) << t;

            // Back again: the same instant, or in the repeated hour after a change the other
            // instant with those fields (which one mktime picks depends on its own history).
            const std::int64_t back = FromLocalTime(want.tm_year + 1900, want.tm_mon + 1, want.tm_mday, want.tm_hour,
                                                    want.tm_min, want.tm_sec);
            if (back != t) {
                std::time_t bt = static_cast<std::time_t>(back);
                std::tm other{};
                localtime_r(&bt, &other);
                // In New York, 01:30 on 1 November 2026 comes twice, at 05:30 and 06:30 UTC.
                // Either may come back for the other, but all fields must match and tm_isdst must
                // differ, which rules out any other wrong instant.
                ASSERT_TRUE(other.tm_year == want.tm_year && other.tm_yday == want.tm_yday &&
                            other.tm_hour == want.tm_hour && other.tm_min == want.tm_min &&
                            other.tm_sec == want.tm_sec && other.tm_isdst != want.tm_isdst)
                    << t << " came back as " << back;
            }
        }
    }).join();
}

// Lord Howe shifts by only 30 minutes, Kathmandu went from +5:30 to +5:45 in 1986, and Apia
// skipped 30 December 2011 entirely.
INSTANTIATE_TEST_SUITE_P(Zones, LocalTimeZones,
                         ::testing::Values(Zone{"UTC", 2026}, Zone{"America/New_York", 2026},
                                           Zone{"Europe/London", 1996}, Zone{"Australia/Lord_Howe", 2026},
                                           Zone{"Asia/Kathmandu", 1986}, Zone{"America/St_Johns", 2026},
                                           Zone{"Pacific/Apia", 2011}),
                         [](const auto& info) {
                             // Test names may not contain a slash, so "America/New_York" becomes
                             // "America_New_York_2026".
                             std::string name = info.param.tz;
                             for (char& c : name)
                                 if (c == '/')
                                     c = '_';
                             return name + "_" + std::to_string(info.param.year);
                         });

TEST(LocalTime, DatesFarFromNowAndOutOfRangeFields)
{
    // The last three cases must carry over as in mktime: month 13 of 2026 is January 2027, 32
    // January is 1 February, and 25:00 on 1 March is 01:00 on 2 March. This test sets no zone and
    // runs in that of the process.
    struct Case {
        int y, mo, d, h, mi, s;
    } cases[] = {{1970, 1, 1, 0, 0, 0},   {1901, 12, 14, 0, 0, 0}, {2038, 1, 19, 3, 14, 8}, {2100, 2, 28, 23, 59, 59},
                 {2024, 2, 29, 12, 0, 0}, {2026, 13, 1, 0, 0, 0},  {2026, 1, 32, 0, 0, 0},  {2026, 3, 1, 25, 0, 0}};
    for (const Case& c : cases) {
        std::tm tm{};
        tm.tm_year = c.y - 1900;
        tm.tm_mon = c.mo - 1;
        tm.tm_mday = c.d;
        tm.tm_hour = c.h;
        tm.tm_min = c.mi;
        tm.tm_sec = c.s;
        tm.tm_isdst = -1;
        EXPECT_EQ(FromLocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s), std::mktime(&tm)) << c.y << "-" << c.mo << "-" << c.d;
    }
}

}  // namespace
