// The rules the description files follow, without a database.
#include "upkeep/DescriptionSources.h"

#include <gtest/gtest.h>

#include <string>

// Checks the text rules one function at a time, on strings alone: which base name an entry has,
// which names are acceptable, and how a title or description is cut out of raw bytes. Most tests
// run a table of inputs and expected results, and print the input when a row fails.
TEST(DescriptionSources, BaseNameDropsOnlyTheLastExtension)
{
    const std::pair<const char*, const char*> cases[] = {{"archive.tar.gz", "archive.tar"},
                                                         {"README", "README"},
                                                         {"a.", "a"},
                                                         {".profile", ""},
                                                         {"my file.txt", "my file"}};
    for (const auto& [name, base] : cases)
        EXPECT_EQ(DescriptionBaseName(name), base) << name;
}

TEST(DescriptionSources, PlainNamesOnly)
{
    // "..x" is plain although it starts with two dots: only the exact names "." and "..", the
    // empty name and names with a slash are refused.
    const std::pair<const char*, bool> cases[] = {{"readme.txt", true}, {"my file", true}, {"..x", true},
                                                  {"", false},          {".", false},      {"..", false},
                                                  {"a/b", false},       {"../up", false},  {"/abs", false}};
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(IsPlainEntryName(name), plain) << name;
}

// The name is compared without regard to case and only as a prefix, then one character is skipped
// and the rest is the title. The title ends at the line end, at a tab or at the first byte outside
// ASCII, so "caf\xc3\xa9 au lait" gives "caf". An empty name would be a prefix of every line and
// therefore gives nothing.
TEST(DescriptionSources, TitleFromDescriptIon)
{
    const std::string longTitle(200, 'x');
    struct Case {
        std::string content, name, title;
    } cases[] = {
        {"other.txt Not this\r\nreadme.txt Read this first\r\n", "readme.txt", "Read this first"},
        {"README.TXT Upper case line\r\n", "readme.txt", "Upper case line"},
        // by prefix: one character after "readme" is skipped, the rest is the title
        {"readme.txt Read this first\r\n", "readme", "txt Read this first"},
        {"a.txt\tTabbed\r\n", "a.txt", "Tabbed"},
        {"a.txt Stops\there\r\n", "a.txt", "Stops"},
        {"a.txt caf\xc3\xa9 au lait\n", "a.txt", "caf"},
        {"my file.dat Spaced name\n", "my file.dat", "Spaced name"},
        {"last.txt No line end", "last.txt", "No line end"},
        // the first matching line decides, even when it gives nothing
        {"a.txt\r\na.txt Second\r\n", "a.txt", ""},
        {"a.txt " + longTitle + "\r\n", "a.txt", std::string(127, 'x')},
        {"b.txt Bee\r\n", "a.txt", ""},
        {"a.txt Anything\r\n", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleFromDescriptIon(c.content, c.name), c.title) << c.content;
}

// Leading white space is dropped, a zero byte ends the text, and at most 255 bytes are kept
// without splitting a character. 254 + 2 bytes is one too many, so the cut at 255 falls inside the
// last character and 254 remain; 253 + 2 fits exactly. The row with the zero byte passes its
// length of 12, or the string would already end at "Before".
TEST(DescriptionSources, DescriptionFromBytes)
{
    const std::string body(300, 'd');
    struct Case {
        std::string bytes, description;
    } cases[] = {
        {" \r\n\t Text\r\nMore\r\n", "Text\r\nMore\r\n"},
        {body, std::string(255, 'd')},
        {"  \r\n ", ""},
        {std::string("Before\0after", 12), "Before"},
        // a two-byte character cut after its first byte is dropped whole
        {std::string(254, 'e') + "\xc3\xa9", std::string(254, 'e')},
        {std::string(253, 'e') + "\xc3\xa9", std::string(253, 'e') + "\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescriptionFromBytes(c.bytes), c.description) << c.bytes.substr(0, 20);
}

// The line end is not part of the result, whether it is CR LF or LF alone, and text without one is
// returned whole.
TEST(DescriptionSources, FirstLine)
{
    EXPECT_EQ(FirstLine("One\r\nTwo"), "One");
    EXPECT_EQ(FirstLine("One\nTwo"), "One");
    EXPECT_EQ(FirstLine("Only"), "Only");
}
