#include "cli/Arguments.h"
#include "cli/Outcome.h"

#include <gtest/gtest.h>

namespace {

const std::vector<OptionDef> kDefs{{"domain", true}, {"yes"}, {"site", true, true}};

struct ParseCase {
    std::vector<std::string> line;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> given;
};

}  // namespace

TEST(Arguments, OptionsAndWordsInAnyOrder)
{
    const ParseCase cases[] = {
        {{"alice", "--domain", "D"}, {"alice"}, {{"domain", "D"}}},
        {{"--domain=D", "alice"}, {"alice"}, {{"domain", "D"}}},
        {{"--domain", "--yes"}, {}, {{"domain", "--yes"}}},  // a value may look like an option
        {{"--yes", "a", "b"}, {"a", "b"}, {{"yes", ""}}},
        {{"--site", "WHO=on", "--site=MSG=off"}, {}, {{"site", "WHO=on"}, {"site", "MSG=off"}}},
        {{"--", "--yes", "-x"}, {"--yes", "-x"}, {}},  // after "--" everything is a word
        {{"--domain="}, {}, {{"domain", ""}}},
    };
    for (const ParseCase& c : cases) {
        CArguments a(c.line);
        a.Parse(kDefs);
        EXPECT_EQ(a.Words(), c.words) << c.line.front();
        EXPECT_EQ(a.Given(), c.given) << c.line.front();
    }
}

TEST(Arguments, UnknownMissingOrRepeatedOptionsAreUsageErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--colour"}, {"--domain"}, {"--yes=1"}, {"--domain", "a", "--domain", "b"}, {"--Domain", "x"},
    };
    for (const auto& line : cases) {
        CArguments a(line);
        EXPECT_THROW(a.Parse(kDefs), CUsageError) << line.front();
    }
}

TEST(Arguments, CommandWordsComeOffTheFrontAndHelpIsSeenAnywhere)
{
    CArguments a({"user", "add", "bob", "--help"});
    EXPECT_EQ(a.Next(), "user");
    EXPECT_EQ(a.Next(), "add");
    EXPECT_TRUE(a.HelpAsked());
    CArguments b({"user", "--yes", "add"});
    EXPECT_EQ(b.Next(), "user");
    EXPECT_EQ(b.Next(), std::nullopt);  // an option ends the command words
    EXPECT_FALSE(b.HelpAsked());
}

TEST(Arguments, ExpectedWordsAndRequiredValues)
{
    CArguments a({"bob", "extra", "--yes"});
    a.Parse(kDefs);
    EXPECT_THROW(a.ExpectWords(1, "user lock LOGIN"), CUsageError);
    EXPECT_NO_THROW(a.ExpectWords(2, "x"));
    EXPECT_THROW(a.Required("domain"), CUsageError);
    EXPECT_TRUE(a.Has("yes"));
    EXPECT_EQ(a.Value("domain"), std::nullopt);
}
