/*
 * Checks the command table in two ways: by matching whole input lines through MatchCommand, and by
 * walking kCommandTable to compare its login and TLS marks with lists of verbs. A verb may have
 * both an exact and a prefix entry, which is why HELP matches bare and with an argument.
 */
#include "ftp/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// When verb is null, prefix and argument are not compared.
struct Case {
    const char* line;
    const char* verb;  // nullptr: no match
    bool prefix;
    const char* argument;
};

// Matching ignores case. A prefix verb needs a blank after it, and just that one is removed: "user
// two blanks " yields " two blanks ", with the second and the trailing blank kept.
TEST(CommandTable, Matching)
{
    const Case cases[] = {
        {"NOOP", "NOOP", false, ""},
        {"noop", "NOOP", false, ""},
        {"NoOp", "NOOP", false, ""},
        {"NOOP ", nullptr, false, ""},  // exact verb given a blank
        {"NOOP x", nullptr, false, ""},
        {"USER", nullptr, false, ""},  // prefix verb sent bare
        {"USER anonymous", "USER", true, "anonymous"},
        {"user  two blanks ", "USER", true, " two blanks "},
        {"RETR", nullptr, false, ""},
        {"HELP", "HELP", false, ""},
        {"HELP SITE", "HELP", true, "SITE"},
        {"STAT", "STAT", false, ""},
        {"STAT /pub", "STAT", true, "/pub"},
        {"LIST", "LIST", false, ""},
        {"LIST -la", "LIST", true, "-la"},
        {"NLST x", "NLST", true, "x"},
        {"REST", "REST", false, ""},  // the exact entry comes first
        {"REST 100", "REST", true, "100"},
        {"SIZE x", nullptr, false, ""},
        {"", nullptr, false, ""},
        {"NOOPX", nullptr, false, ""},
        {"CWDX y", nullptr, false, ""},
        {"cwd /a b", "CWD", true, "/a b"},
        {"XMKD d", "XMKD", true, "d"},
    };
    for (const auto& c : cases) {
        // The filler shows that a match without an argument empties arg and does not leave the old
        // text there.
        std::string arg = "untouched";
        const CommandEntry* e = MatchCommand(c.line, arg);
        if (!c.verb) {
            EXPECT_EQ(e, nullptr) << '"' << c.line << '"';
            continue;
        }
        // Stops the test here, since the checks below dereference the entry.
        ASSERT_NE(e, nullptr) << c.line;
        EXPECT_EQ(e->verb, c.verb) << c.line;
        EXPECT_EQ(e->match == MatchKind::Prefix, c.prefix) << c.line;
        EXPECT_EQ(arg, c.argument) << c.line;
    }
}

TEST(CommandTable, LoginMarksAndOrder)
{
    // Verbs that need a login; everything else answers before login.
    const std::set<std::string> login = {"ABOR", "ALLO", "CDUP", "CWD",  "DELE", "LIST", "MKD",
                                         "NLST", "PWD",  "RETR", "RMD",  "RNFR", "RNTO", "STOR",
                                         "SYST", "XCUP", "XCWD", "XMKD", "XPWD", "XRMD"};
    std::size_t plain = 0;
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const auto& e = kCommandTable[i];
        if (e.extension)
            continue;  // checked with the extensions
        ++plain;
        bool expected = login.count(std::string(e.verb)) > 0;
        // STAT has two entries with different marks: the bare form answers before login, the form
        // with a path needs one.
        if (e.verb == "STAT")
            expected = e.match == MatchKind::Prefix;
        EXPECT_EQ(e.needsLogin, expected) << e.verb;
    }
    // The security commands exist only while TLS is configured.
    const std::set<std::string> tls = {"AUTH", "CCC", "PBSZ", "PROT"};
    // This loop covers extension entries too, so a TLS mark missing or misplaced anywhere in the
    // table fails.
    for (std::size_t i = 0; i < kCommandCount; ++i)
        EXPECT_EQ(kCommandTable[i].needsTls, tls.count(std::string(kCommandTable[i].verb)) > 0)
            << kCommandTable[i].verb;
    EXPECT_EQ(kCommandTable[0].verb, "ABOR");
    EXPECT_EQ(kCommandTable[kCommandCount - 1].verb, "REST");
    // Fifty-one rows of one verb and one row of five give 51 + 5 = 56 entries.
    EXPECT_EQ(plain, 56u);  // 52 rows, one of which holds five verbs
}

}  // namespace
