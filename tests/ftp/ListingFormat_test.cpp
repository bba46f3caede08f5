/*
 * Checks the text of directory listing lines, the reading of a passive port range and the rules
 * for names joined to a physical path. The listing tests build their times with LocalTime() and
 * their entries with Entry(), then compare whole lines byte by byte, since column widths matter as
 * much as content. The port and path tests run tables of good and bad input, in which a refusal
 * shows as an empty optional or false.
 */
#include "ftp/ListingFormat.h"
#include "ftp/PassivePorts.h"
#include "ftp/PhysicalPath.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// Takes local time, the same clock the expected lines show, so the tests do not depend on the
// machine's time zone. The -1 lets mktime work out whether summer time applies; a fixed 0 could
// shift the March to October dates by an hour.
std::time_t LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The bits string needs nine characters, as the loop reads that many; a "-" clears a bit and any
// other character sets it.
ListEntry Entry(const char* name, bool dir, bool link, const char* bits, long long size, std::time_t when,
                const char* owner = "alice", const char* group = "staff")
{
    ListEntry e;
    e.name = name;
    e.directory = dir;
    e.link = link;
    for (int i = 0; i < 9; ++i)
        e.bits[i] = bits[i] != '-';
    e.owner = owner;
    e.group = group;
    e.size = size;
    e.modified = when;
    return e;
}

TEST(ListingFormat, GoldenLines)
{
    const std::time_t now = LocalTime(2026, 12, 21, 9, 0);
    // More than nine months before now and still shown with a clock time: the calendar year
    // decides between time and year, not the age of the entry.
    const std::time_t thisYear = LocalTime(2026, 3, 4, 5, 6);
    const std::time_t lastYear = LocalTime(2025, 11, 30, 23, 59);
    // The two texts differ in two points. A link shows as "d" in the first and "l" in the second,
    // and an unknown size of -1 shows as 0 in the first and as it is in the second. Owner and
    // group are cut to eight characters ("developers" to "develope"). The size column is nine
    // wide, and the ten digits of 5000000000 widen the line instead of being cut.
    struct Case {
        ListEntry entry;
        const char* list;
        const char* stat;
    } cases[] = {
        {Entry("report.txt", false, false, "rw-r--r--", 1234, thisYear),
         "-rw-r--r--   1    alice    staff      1234 Mar 04 05:06 report.txt\r\n",
         "-rw-r--r--   1    alice    staff      1234 Mar 04 05:06 report.txt\r\n"},
        {Entry("pub", true, false, "rwxr-xr-x", 0, lastYear),
         "drwxr-xr-x   1    alice    staff         0 Nov 30 2025  pub\r\n",
         "drwxr-xr-x   1    alice    staff         0 Nov 30 2025  pub\r\n"},
        {Entry("elsewhere", false, true, "rwx------", 0, thisYear),
         "drwx------   1    alice    staff         0 Mar 04 05:06 elsewhere\r\n",
         "lrwx------   1    alice    staff         0 Mar 04 05:06 elsewhere\r\n"},
        {Entry("shared", true, false, "---r-x---", -1, thisYear, "system", "developers"),
         "d---r-x---   1   system develope         0 Mar 04 05:06 shared\r\n",
         "d---r-x---   1   system develope        -1 Mar 04 05:06 shared\r\n"},
        {Entry("big.iso", false, false, "r--r--r--", 5000000000LL, thisYear, "averylongname", "g"),
         "-r--r--r--   1 averylon        g 5000000000 Mar 04 05:06 big.iso\r\n",
         "-r--r--r--   1 averylon        g 5000000000 Mar 04 05:06 big.iso\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLongLine(c.entry, false, now), c.list);
        EXPECT_EQ(FormatLongLine(c.entry, true, now), c.stat);
    }
}

TEST(ListingFormat, EdgesOfTheLineAsItsBufferHasAlwaysCutThem)
{
    const std::time_t now = LocalTime(2026, 12, 21, 9, 0);
    const std::time_t when = LocalTime(2026, 3, 4, 5, 6);
    const std::string head = "-rw-r--r--   1    alice    staff         7 Mar 04 05:06 ";
    // A line is at most 1023 bytes: a longer one loses its end, line break included.
    const std::string longest(1023 - head.size() - 2, 'n'), tooLong(1100, 'n');
    // The head is 56 bytes, so the name has 965 and the line break 2, which gives exactly 1023:
    // the longest line that keeps its end.
    EXPECT_EQ(FormatLongLine(Entry(longest.c_str(), false, false, "rw-r--r--", 7, when), false, now),
              head + longest + "\r\n");
    // Of the 1100 letters the first 967 remain, and no line break follows them.
    EXPECT_EQ(FormatLongLine(Entry(tooLong.c_str(), false, false, "rw-r--r--", 7, when), false, now),
              (head + tooLong).substr(0, 1023));
    // Owner, group and name end at a NUL, as C strings do.
    ListEntry e = Entry("x", false, false, "rw-r--r--", 7, when);
    // The explicit length carries the NUL into the view; from the bare literal it would stop at
    // "al" and the test would prove nothing.
    e.owner = std::string_view("al\0ice", 6);
    e.name = std::string_view("na\0me", 6);
    EXPECT_EQ(FormatLongLine(e, false, now), "-rw-r--r--   1       al    staff         7 Mar 04 05:06 na\r\n");
    // Years of other widths keep the form "%04d ".
    EXPECT_EQ(FormatListDate(LocalTime(10000, 1, 2, 3, 4), now), "Jan 02 10000 ");
    // Three digits are filled to four, which keeps the usual width of twelve, while the five
    // digits above make thirteen.
    EXPECT_EQ(FormatListDate(LocalTime(999, 1, 2, 3, 4), now), "Jan 02 0999 ");
    EXPECT_EQ(FormatListDate(LocalTime(2026, 1, 2, 3, 4), LocalTime(10000, 1, 1, 0, 0)), "Jan 02 2026 ");
}

TEST(ListingFormat, DatesAreTwelveWideAndEnglishInAnyLocale)
{
    const std::time_t now = LocalTime(2026, 12, 21, 9, 0);
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // if present; the names must not follow it
    for (int month = 1; month <= 12; ++month) {
        // This year's dates end in a five-character time, others in a four-digit year and a blank,
        // so the names after them line up.
        EXPECT_EQ(FormatListDate(LocalTime(2026, month, 1, 0, 0), now).size(), 12u);
        EXPECT_EQ(FormatListDate(LocalTime(1999, month, 28, 0, 0), now).size(), 12u);
    }
    EXPECT_EQ(FormatListDate(LocalTime(2026, 10, 5, 7, 8), now), "Oct 05 07:08");
    EXPECT_EQ(FormatListDate(LocalTime(2001, 5, 9, 7, 8), now), "May 09 2001 ");
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_ALL, "C");
}

TEST(PassivePorts, RangesAndWhatReadsAsAnyPort)
{
    struct Case {
        const char* text;
        unsigned first, last;  // 0, 0: any port
        // Separates blank text from bad text. Both read as any port, but only the blank one may be
        // stored: "50100-50000" gives no range and is refused as a setting as well.
        bool storable;
    } cases[] = {
        {"", 0, 0, true},
        {"  ", 0, 0, true},
        {"50000-50100", 50000, 50100, true},
        {" 50000 - 50100 ", 50000, 50100, true},
        {"2121", 2121, 2121, true},
        {"1-65535", 1, 65535, true},
        {"50100-50000", 0, 0, false},
        {"0-10", 0, 0, false},
        {"1-65536", 0, 0, false},
        {"50000-", 0, 0, false},
        {"-50000", 0, 0, false},
        {"1-2-3", 0, 0, false},
        {"a-b", 0, 0, false},
        {"50000,50001", 0, 0, false},
        {"99999999999-1", 0, 0, false},
    };
    for (const auto& c : cases) {
        const auto range = ParsePassivePorts(c.text);
        // A missing range is compared as 0, which cannot be mistaken for a real bound because port
        // 0 is refused. A single number is a range of one port.
        EXPECT_EQ(range ? range->first : 0u, c.first) << c.text;
        EXPECT_EQ(range ? range->last : 0u, c.last) << c.text;
        EXPECT_EQ(IsPassivePortsValue(c.text), c.storable) << c.text;
    }
}

TEST(PhysicalPath, NamesThatCouldLeaveTheirDirectory)
{
    struct Case {
        // A std::string and not a char pointer, so that the row with a NUL inside keeps all three
        // bytes.
        std::string name;
        bool safe;
    } cases[] = {
        {"file.txt", true},   {"..hidden", true}, {"a b", true},
        {"", false},          {".", false},       {"..", false},
        {"a/b", false},       {"/", false},       {std::string("a\0b", 3), false},
        {"tab\there", false}, {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeName(c.name), c.safe) << c.name;
    // These characters have a check of their own, apart from IsSafeName, which deals with empty
    // and dot names, slashes and control characters.
    for (const char* bad : {"a\\b", "c:d", "*", "?", "\"q\"", "<", ">", "|"})
        EXPECT_TRUE(HasForbiddenCharacter(bad)) << bad;
    EXPECT_FALSE(HasForbiddenCharacter("plain-name_1.txt"));
    // Exactly one slash ends up between the parts, whether or not the directory brings its own.
    EXPECT_EQ(JoinPhysical("/srv/ftp", "x"), "/srv/ftp/x");
    EXPECT_EQ(JoinPhysical("/srv/ftp/", "x"), "/srv/ftp/x");
    EXPECT_EQ(JoinPhysical("/", "x"), "/x");
    // A directory that maps no folder (a root, a link) must never stand for "/".
    EXPECT_EQ(JoinPhysical("", "x"), std::nullopt);
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(JoinPhysical("/srv/ftp", bad), std::nullopt) << bad;
    EXPECT_EQ(CutTrailingBlanks("trail \t "), "trail");
    EXPECT_EQ(CutTrailingBlanks(" lead"), " lead");
    EXPECT_EQ(CutTrailingBlanks("   "), "");
    // The text ends in a whole "à" (c3 a0), a lone a0 byte and a blank, and just the blank goes.
    // In some character sets a0 is a blank, and cutting it would tear the letter apart.
    EXPECT_EQ(CutTrailingBlanks("caf\xc3\xa0\xa0 "), "caf\xc3\xa0\xa0");  // UTF-8 bytes are no blanks
}

}  // namespace
