/*
 * Feeds byte segments to a CLineReader, as they might arrive from a socket, and compares the
 * events it reports. Read() turns the events into short strings, so that each row of the table is
 * a plain comparison of two lists. The rows cover line ends, the length limit, dropped control
 * bytes and Telnet sequences, many of them cut between two segments. A separate test sends a long
 * stream without a line end and checks that it does not pile up.
 */
#include "ftp/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "L:text" for a handled line, "O" for an overflow reply.
std::vector<std::string> Read(const std::vector<std::string>& segments)
{
    // One reader serves all segments of a case, because half a line or half a Telnet sequence must
    // survive from one Feed to the next.
    CLineReader reader;
    std::vector<std::string> out;
    auto sink = [&](CLineReader::Event ev, const std::string& line) {
        out.push_back(ev == CLineReader::Event::Line ? "L:" + line : "O");
    };
    for (const auto& s : segments)
        reader.Feed(s, sink);
    return out;
}

// Builds strings from byte values. push_back keeps a 0 byte, where a string made from a plain
// literal would end.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

std::string Times(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The name also becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores, as GoogleTest demands.
struct Case {
    const char* name;
    std::vector<std::string> segments;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class LineReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(LineReaderCases, Splits)
{
    const Case& c = GetParam();
    EXPECT_EQ(Read(c.segments), c.expected);
}

// Longer than the 255 bytes a line may have. The limit counts bytes, not characters: 127 two-byte
// letters and an "a" make 255 and fit, 128 of them make 256 and overflow.
const std::string k300(300, 'a');

// A carriage return ends the line and a line feed is dropped like other control bytes, so
// "NOOP\nSYST\n\r" is the single line NOOPSYST. Telnet sequences vanish, but a doubled 255 stands
// for one data byte and counts once: 254 letters plus the pair make 255 and still fit.
INSTANTIATE_TEST_SUITE_P(
    Table, LineReaderCases,
    ::testing::Values(
        Case{"one_line", {"NOOP\r\n"}, {"L:NOOP"}}, Case{"split_over_segments", {"NO", "O", "P\r", "\n"}, {"L:NOOP"}},
        Case{"two_lines_one_segment", {"NOOP\r\nSYST\r\n"}, {"L:NOOP", "L:SYST"}},
        Case{"nothing_before_cr", {"NOOP\n", "SYST"}, {}},
        Case{"lf_only_lines_never_end", {"NOOP\nSYST\n\r"}, {"L:NOOPSYST"}}, Case{"empty_line", {"\r\n"}, {"L:"}},
        Case{"controls_and_del_dropped", {B({'N', 0, 'O', '\t', 'O', 0x7f, 'P', 0x1b, '\r'})}, {"L:NOOP"}},
        Case{"high_bytes_kept",
             {B({'S', 'T', 'O', 'R', ' ', 0x80, 'a', 0xc3, 0xa4, 0xfe, '\r'})},
             {"L:" + B({'S', 'T', 'O', 'R', ' ', 0x80, 'a', 0xc3, 0xa4, 0xfe})}},
        Case{"utf8_name_kept",
             {"STOR Gr\xc3\xbc\xc3\x9f"
              "e.txt\r\n"},
             {"L:STOR Gr\xc3\xbc\xc3\x9f"
              "e.txt"}},
        Case{"utf8_split_inside_a_character", {"RETR \xe6\x97", "\xa5.txt\r\n"}, {"L:RETR \xe6\x97\xa5.txt"}},
        Case{"multibyte_255_bytes_fit", {Times("\xc3\xa4", 127) + "a\r"}, {"L:" + Times("\xc3\xa4", 127) + "a"}},
        Case{"multibyte_256_bytes_overflow", {Times("\xc3\xa4", 128) + "\rNOOP\r"}, {"O", "L:NOOP"}},
        Case{"overflow_once_then_normal", {k300 + "\r\nNOOP\r\n"}, {"O", "L:NOOP"}},
        Case{"exactly_255_fits", {std::string(255, 'b') + "\r"}, {"L:" + std::string(255, 'b')}},
        Case{"interrupt_and_data_mark_before_abor", {B({255, 244, 255, 242}) + "ABOR\r\n"}, {"L:ABOR"}},
        Case{"will_do_requests_removed", {B({255, 251, 1, 255, 253, 3}) + "NOOP\r\n"}, {"L:NOOP"}},
        Case{"iac_last_byte_of_segment", {"NO" + B({255}), B({244}) + "OP\r\n"}, {"L:NOOP"}},
        Case{"option_split_after_two_bytes", {"NO" + B({255, 253}), B({1}) + "OP\r\n"}, {"L:NOOP"}},
        Case{"subnegotiation_skipped", {B({255, 250}) + "xyz" + B({255, 240}) + "NOOP\r\n"}, {"L:NOOP"}},
        Case{"doubled_iac_is_one_byte_255", {"RETR a" + B({255, 255}) + "b\r\n"}, {"L:RETR a" + B({255}) + "b"}},
        Case{"doubled_iac_split_over_segments",
             {"RETR a" + B({255}), B({255}) + "b\r\n"},
             {"L:RETR a" + B({255}) + "b"}},
        Case{"doubled_iac_counts_once",
             {std::string(254, 'c') + B({255, 255}) + "\r"},
             {"L:" + std::string(254, 'c') + B({255})}},
        Case{"doubled_iac_then_option", {B({255, 255, 255, 253, 1}) + "x\r\n"}, {"L:" + B({255}) + "x"}},
        Case{"doubled_iac_inside_subnegotiation_skipped",
             {B({255, 250, 1, 255, 255, 2, 255, 240}) + "NOOP\r\n"},
             {"L:NOOP"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, LongStreamWithoutCarriageReturnStaysBounded)
{
    CLineReader reader;
    int events = 0;
    auto sink = [&](CLineReader::Event ev, const std::string& line) {
        ++events;
        EXPECT_EQ(ev, CLineReader::Event::Overflow);
        EXPECT_EQ(line.size(), CLineReader::kMaxLine);
    };
    for (int i = 0; i < 1000; ++i)
        reader.Feed(std::string(1000, 'x'), sink);
    // A million bytes have gone in without an event: an overflow is reported at the carriage
    // return, once for the whole line. The text handed over then has kMaxLine bytes, so the rest
    // was not kept.
    EXPECT_EQ(events, 0);
    reader.Feed("\r", sink);
    EXPECT_EQ(events, 1);
}

}  // namespace
