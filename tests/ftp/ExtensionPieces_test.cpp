// The pure pieces behind the "Extensions" setting: dot paths, machine facts, EPRT's argument,
// "PassiveAddress", FEAT's lines and HELP's grid with the setting off and on.
#include "ftp/CommandTable.h"
#include "ftp/ExtendedPort.h"
#include "ftp/FeatureTable.h"
#include "ftp/HelpTable.h"
#include "ftp/MachineFacts.h"
#include "ftp/PathNormal.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Each row gives a path, the number of components in the current directory, and what should be
// left: how many of those components stay and which names follow them. Read from left to right, a
// name is pushed and ".." pops the last one, first from the path itself, then from the current
// directory. "a/../../b" at depth 3 pushes a, pops it, pops one directory (3 to 2) and pushes b,
// so keep is 2 and rest is "b".
TEST(PathNormal, DotsClimbTheStackAndNeverAboveTheRoot)
{
    struct Case {
        const char* path;
        std::size_t depth;  // of the current directory
        bool dots;
        std::size_t keep;
        const char* rest;
    };
    const Case cases[] = {
        {"a/b", 2, false, 2, "a/b"},
        {"./a", 2, true, 2, "a"},
        {"a/./b/.", 0, true, 0, "a/b"},
        {"..", 2, true, 1, ""},
        {"../x", 2, true, 1, "x"},
        {"../../../../x", 2, true, 0, "x"},  // clamped at the root
        {"..", 0, true, 0, ""},
        {"a/..", 3, true, 3, ""},
        {"a/../../b", 3, true, 2, "b"},
        {"/a/../b", 4, true, 0, "b"},  // absolute: the stack is left
        {"\\a\\..\\b", 4, true, 0, "b"},
        {"/..", 4, true, 0, ""},
        {"a..b/.x", 1, false, 1, "a..b/.x"},  // names that only hold dots are names
        {"...", 1, false, 1, "..."},
        {"a//./b/", 1, true, 1, "a/b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasDotComponents(c.path), c.dots) << c.path;
        const NormalPath n = NormalisePath(c.path, c.depth);
        // Rows without a "." or ".." component end here: for them the test pins down just the
        // answer of HasDotComponents, and their keep and rest columns are not compared.
        if (!c.dots)
            continue;
        EXPECT_EQ(n.depth, c.keep) << c.path;
        EXPECT_EQ(n.rest, c.rest) << c.path;
    }
}

TEST(MachineFacts, LinesCarryTheSelectedFactsInOrder)
{
    MachineEntry file;
    file.type = "file";
    file.hasSize = true;
    file.size = 5'000'000'000;  // beyond 32 bits
    file.modified = 1700000000;
    file.perm = "adfrw";
    file.id = 42;
    // Read, write and execute for owner, group and others in turn: 110 100 100 is the 0644
    // expected below.
    const bool bits[9] = {true, true, false, true, false, false, true, false, false};
    std::copy(std::begin(bits), std::end(bits), file.bits);
    file.owner = "alice";
    file.group = "staff";
    file.name = "Grüße.txt";
    std::string out;
    AppendMachineLine(out, file, kAllFacts);
    // 1700000000 is 2023-11-14 22:13:20 UTC. One blank parts the last fact from the name, so a
    // reader can split the line at the first blank even when the name holds more of them.
    EXPECT_EQ(out, "type=file;size=5000000000;modify=20231114221320;perm=adfrw;unique=42;UNIX.mode=0644;"
                   "UNIX.owner=alice;UNIX.group=staff; Grüße.txt\r\n");

    // The copy still holds the size 5000000000, so the fact missing from the next line is left out
    // because of hasSize, although FactSize is selected.
    MachineEntry dir = file;
    dir.type = "cdir";
    dir.hasSize = false;  // directories carry no size
    dir.name = "/pub";
    out.clear();
    // The last argument puts a blank in front of the line, the form an entry has inside a
    // multi-line reply. The function appends, hence the clear() before each call.
    AppendMachineLine(out, dir, FactType | FactSize | FactUnique, true);
    EXPECT_EQ(out, " type=cdir;unique=42; /pub\r\n");
    out.clear();
    // With no facts selected the blank before the name stays, since it separates the two parts and
    // does not belong to the facts.
    AppendMachineLine(out, dir, 0);
    EXPECT_EQ(out, " /pub\r\n");
}

TEST(MachineFacts, SelectionListingAndTimes)
{
    // The listing names all eight facts whatever is selected and marks the selected ones with a
    // star, while FactNames below gives just the selected names, without stars.
    EXPECT_EQ(FactListing(kAllFacts), "type*;size*;modify*;perm*;unique*;UNIX.mode*;UNIX.owner*;UNIX.group*;");
    EXPECT_EQ(FactListing(FactSize | FactUnixMode), "type;size*;modify;perm;unique;UNIX.mode*;UNIX.owner;UNIX.group;");
    // Names match in any case and unknown ones are skipped without spoiling the rest, so "bogus"
    // leaves the three facts around it selected.
    EXPECT_EQ(ParseFactSelection("Type;SIZE;unix.MODE;bogus;"), FactType | FactSize | FactUnixMode);
    EXPECT_EQ(ParseFactSelection(""), 0u);
    EXPECT_EQ(FactNames(FactType | FactModify), "type;modify;");

    EXPECT_EQ(UtcTimeValue(0), "19700101000000");
    // The listing's own arithmetic against the C library, across leap days, centuries and 1970.
    for (std::int64_t t = -2'208'988'800; t < 7'258'118'400; t += 86'400 * 37 + 3'607) {
        // The loop runs from the start of 1900 to the start of 2200, UTC. Its step of 37 days and
        // 3607 seconds also moves the time of day by 1 h 0 min 7 s, so hours, minutes and seconds
        // vary along with the dates. Times before 1970 are negative, where a plain division would
        // round the wrong way.
        const std::time_t c = static_cast<std::time_t>(t);
        std::tm tm{};
        gmtime_r(&c, &tm);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &tm);
        ASSERT_EQ(UtcTimeValue(t), expected) << t;
    }
    EXPECT_EQ(UtcTimeValue(4'107'542'399), "21000228235959");
    EXPECT_EQ(UtcTimeValue(4'107'542'400), "21000301000000");  // 2100 is no leap year
    EXPECT_EQ(UtcTimeValue(951782400), "20000229000000");
    struct TimeCase {
        const char* text;
        bool ok;
        std::int64_t seconds;
    };
    // Fourteen digits are required; a fraction may follow and is dropped, so ".123" yields the
    // same second. Thirteen digits, month 13, a letter in place of a digit and a fraction that is
    // no number are refused.
    const TimeCase times[] = {
        {"20231114221320", true, 1700000000}, {"20231114221320.123", true, 1700000000},
        {"20000229000000", true, 951782400},  {"2023111422132", false, 0},
        {"20231314221320", false, 0},         {"2023111422132x", false, 0},
        {"20231114221320.x", false, 0},       {"", false, 0},
    };
    for (const TimeCase& t : times) {
        std::int64_t seconds = -1;
        EXPECT_EQ(ParseUtcTimeValue(t.text, seconds), t.ok) << t.text;
        if (t.ok)
            EXPECT_EQ(seconds, t.seconds) << t.text;
    }
    // rwx is 7, r-x is 5 and --- is 0; the leading 0 belongs to the text.
    const bool rwxr_x___[9] = {true, true, true, true, false, true, false, false, false};
    EXPECT_EQ(OctalMode(rwxr_x___), "0750");
}

TEST(ExtendedPort, Forms)
{
    struct Case {
        const char* text;
        bool ok;
        int protocol;
        const char* address;
        unsigned port;
    };
    const Case cases[] = {
        {"|1|127.0.0.1|6275|", true, 1, "127.0.0.1", 6275},
        {"!1!127.0.0.1!65535!", true, 1, "127.0.0.1", 65535},
        {"|2|::1|6275|", true, 2, "::1", 6275},
        {"|3|x|6275|", true, 3, "x", 6275},  // an unknown protocol is the caller's to refuse
        {"|1|127.0.0.1|0|", false, 0, "", 0},
        {"|1|127.0.0.1|65536|", false, 0, "", 0},
        {"|1|127.0.0.1|6275", false, 0, "", 0},
        {"|1|127.0.0.1|6275||", false, 0, "", 0},
        {"|1|127.0.1|6275|", false, 0, "", 0},  // not a dotted quad
        {"|1|127.000.0.1|6275|", false, 0, "", 0},
        {"|1||6275|", false, 0, "", 0},
        {"1|1|127.0.0.1|6275|", false, 0, "", 0},
        {"|x|127.0.0.1|6275|", false, 0, "", 0},
        {"", false, 0, "", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseExtendedPort(c.text);
        // A fatal check, because the lines below read through the optional, which is undefined
        // when it is empty.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed->protocol, c.protocol) << c.text;
        EXPECT_EQ(parsed->address, c.address) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
    }
}

TEST(ExtendedPort, PassiveAddressValues)
{
    // Blanks around the address are cut. What is no dotted IPv4 address, such as a host name, an
    // IPv6 address or a number above 255, counts as not set.
    EXPECT_EQ(ParsePassiveAddress(" 127.0.0.2 "), "127.0.0.2");
    EXPECT_EQ(ParsePassiveAddress("203.0.113.7"), "203.0.113.7");
    for (const char* unset : {"", "  ", "example.com", "::1", "300.1.1.1", "1.2.3"})
        EXPECT_FALSE(ParsePassiveAddress(unset)) << unset;
}

TEST(FeatureTable, TheReplyListsEveryFeatureBetweenItsFirstAndLastLine)
{
    // The whole text is compared, so the order of the features and the blank before each are fixed
    // too. The MLST line carries the same text as FactListing, and a narrower selection therefore
    // changes its stars but not its names.
    EXPECT_EQ(FeatureReply(kAllFacts), "211-Extensions supported:\r\n"
                                       " EPRT\r\n EPSV\r\n MDTM\r\n MFMT\r\n"
                                       " MLST type*;size*;modify*;perm*;unique*;UNIX.mode*;UNIX.owner*;UNIX.group*;\r\n"
                                       " REST STREAM\r\n SIZE\r\n TVFS\r\n UTF8\r\n"
                                       "211 End\r\n");
    EXPECT_NE(FeatureReply(FactType).find(" MLST type*;size;"), std::string::npos);
    // With TLS configured, the security commands join in their places.
    EXPECT_EQ(FeatureReply(kAllFacts, true),
              "211-Extensions supported:\r\n"
              " AUTH TLS\r\n EPRT\r\n EPSV\r\n MDTM\r\n MFMT\r\n"
              " MLST type*;size*;modify*;perm*;unique*;UNIX.mode*;UNIX.owner*;UNIX.group*;\r\n"
              " PBSZ\r\n PROT\r\n REST STREAM\r\n SIZE\r\n TVFS\r\n UTF8\r\n"
              "211 End\r\n");
}

TEST(HelpGrid, OffIsTheClassicGridAndOnNamesTheExtensions)
{
    // Eight verbs to a row, each in a cell of eight columns: three blanks, then the verb filled to
    // five. The fifth place takes the star, which SIZE, APPE and REST carry here while their
    // entries have no handler.
    const std::vector<std::string> classic = {
        "   ABOR    ACCT*   ALLO    APPE*   CDUP    CWD     DELE    HELP \r\n",
        "   LIST    MAIL*   MDTM*   MKD     MLFL*   MODE    MRCP*   MRSQ*\r\n",
        "   MSAM*   MSND*   MSOM*   NLST    NOOP    PASS    PASV    PORT \r\n",
        "   PWD     QUIT    REIN*   REST*   RETR    RMD     RNFR    RNTO \r\n",
        "   SIZE*   SITE    STAT    STOU*   SMNT*   STOR    STRU    SYST \r\n",
        "   TYPE    USER    XCUP    XCWD    XMKD    XPWD    XRMD \r\n",
    };
    EXPECT_EQ(HelpCommandLines(false), classic);
    std::string on;
    for (const std::string& line : HelpCommandLines(true))
        on += line;
    // The blank after a verb in these patterns proves that it has no star: " APPE " is not found
    // in "   APPE*  ". REST keeps its star with the extensions on.
    for (const char* shown :
         {" APPE ", " EPRT ", " EPSV ", " FEAT ", " MDTM ", " MFMT ", " MLSD ", " MLST ", " OPTS ", " SIZE ", " REST*"})
        EXPECT_NE(on.find(shown), std::string::npos) << shown;
    EXPECT_EQ(on.find("SIZE*"), std::string::npos);

    EXPECT_EQ(FindHelpTopic("FEAT"), "");
    EXPECT_NE(FindHelpTopic("FEAT", true), "");
    EXPECT_EQ(FindHelpTopic("SIZE"), "SIZE <sp> path-name");  // the classic topic stays
    // With TLS offered, the security commands take their places in the grid.
    std::string withTls;
    for (const std::string& line : HelpCommandLines(false, true))
        withTls += line;
    // AUTH and CCC sort in after APPE, which pushes DELE and HELP off the first row, as a row
    // stays at eight verbs.
    EXPECT_EQ(withTls.substr(0, withTls.find("\r\n")),
              "   ABOR    ACCT*   ALLO    APPE*   AUTH    CCC     CDUP    CWD ");
    for (const char* verb : {" PBSZ ", " PROT "})
        EXPECT_NE(withTls.find(verb), std::string::npos) << verb;
}

TEST(CommandTable, ExtensionEntriesCountOnlyWhenOn)
{
    struct Case {
        const char* line;
        const char* offVerb;  // nullptr: no match
        bool offImplemented;
        const char* onVerb;
        const char* argument;  // with the extensions on
    };
    // SIZE, MDTM and APPE behave as two entries: a classic one that takes no argument and has no
    // handler, and an extension that takes one. With the setting off, "SIZE x" thus matches
    // nothing while "SIZE" does. FEAT takes no argument in either state, and "feat" finds the
    // entry whose verb is spelled in capitals.
    const Case cases[] = {
        {"SIZE x", nullptr, false, "SIZE", "x"},
        {"SIZE", "SIZE", false, "SIZE", ""},
        {"MDTM a b", nullptr, false, "MDTM", "a b"},
        {"APPE f", nullptr, false, "APPE", "f"},
        {"APPE", "APPE", false, "APPE", ""},
        {"FEAT", nullptr, false, "FEAT", ""},
        {"FEAT x", nullptr, false, nullptr, ""},
        {"feat", nullptr, false, "FEAT", ""},
        {"MLSD", nullptr, false, "MLSD", ""},
        {"MLSD /pub", nullptr, false, "MLSD", "/pub"},
        {"EPSV ALL", nullptr, false, "EPSV", "ALL"},
        {"EPRT |1|127.0.0.1|5000|", nullptr, false, "EPRT", "|1|127.0.0.1|5000|"},
        {"OPTS UTF8 ON", nullptr, false, "OPTS", "UTF8 ON"},
        {"REST", "REST", false, "REST", ""},
        {"NOOP", "NOOP", true, "NOOP", ""},
    };
    for (const Case& c : cases) {
        std::string arg;
        const CommandEntry* off = MatchCommand(c.line, arg, false);
        if (!c.offVerb) {
            EXPECT_EQ(off, nullptr) << c.line;
        } else {
            // Fatal, since the checks after it read through the pointer.
            ASSERT_NE(off, nullptr) << c.line;
            EXPECT_EQ(off->verb, c.offVerb) << c.line;
            EXPECT_EQ(off->handler != nullptr, c.offImplemented) << c.line;
            EXPECT_FALSE(off->extension) << c.line;
        }
        const CommandEntry* on = MatchCommand(c.line, arg, true);
        if (!c.onVerb) {
            EXPECT_EQ(on, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(on, nullptr) << c.line;
        EXPECT_EQ(on->verb, c.onVerb) << c.line;
        EXPECT_EQ(arg, c.argument) << c.line;
        if (std::string(c.line) != "REST")
            EXPECT_NE(on->handler, nullptr) << c.line;
    }
    // What needs a login with the extensions on: what touches the tree.
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const CommandEntry& e = kCommandTable[i];
        if (!e.extension)
            continue;
        const std::string verb(e.verb);
        const bool tree =
            verb == "SIZE" || verb == "MDTM" || verb == "MFMT" || verb == "MLSD" || verb == "MLST" || verb == "APPE";
        // The comparison works both ways: an extension outside the six verbs above must not ask
        // for a login here. A new extension that touches the tree has to be added to that list.
        EXPECT_EQ(e.needsLogin, tree) << verb;
    }
}

}  // namespace
