// The rename rules, the browse button's name for a folder, and what the General page shows of
// an entry's type, size and dates.
#include "platform/LocalTime.h"
#include "tree/EntryDisplay.h"
#include "tree/EntryNames.h"

#include <gtest/gtest.h>

namespace {

// The names "..hidden" and "a..b" pass because dots are refused only when the whole name is "." or
// "..". The slash is refused wherever it stands, since it would move the entry into another
// directory.
TEST(EntryNames, RenameRefusesTheEightCharactersSlashAndDotNames)
{
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"b.txt", true}, {"read me.txt", true}, {"..hidden", true}, {"a..b", true},    {"x-y_z(1)", true},
        {"b\\c", false}, {"c:", false},         {"b*.txt", false},  {"b?.txt", false}, {"say\"hi\"", false},
        {"<a", false},   {"a>", false},         {"a|b", false},     {"a/b", false},    {"/", false},
        {".", false},    {"..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidRename(c.name), c.valid) << c.name;
}

// The name is whatever follows the last slash. "/" and "/srv/ftp/pub/" have nothing there, so both
// fall back to "New", while the path comes back exactly as chosen, trailing slash included.
TEST(EntryNames, ChosenFolderGivesPathAndLastName)
{
    struct Case {
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/srv/ftp/pub", "pub"},
        {"/home", "home"},
        {"/", "New"},
        {"/srv/ftp/pub/", "New"},
    };
    for (const Case& c : cases) {
        const ChosenFolder chosen = NameChosenFolder(c.folder);
        EXPECT_EQ(chosen.path, c.folder);
        EXPECT_EQ(chosen.name, c.name) << c.folder;
    }
}

// The order matters where several answers fit: an empty name wins even with link 7 set, and a link
// wins whether or not its directory flag is set.
TEST(EntryDisplay, TypeIsDecidedRootThenLinkThenDirectory)
{
    struct Case {
        const char* name;
        int link;
        bool directory;
        EntryType type;
        const char* text;
    };
    const Case cases[] = {
        {"", 0, true, EntryType::RootDirectory, "Root Directory"},
        {"", 7, true, EntryType::RootDirectory, "Root Directory"},
        {"to-docs", 7, true, EntryType::Link, "Link"},
        {"to-docs", 7, false, EntryType::Link, "Link"},
        {"docs", 0, true, EntryType::Directory, "Directory"},
        {"a.txt", 0, false, EntryType::File, "File"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryTypeOf(c.name, c.link, c.directory), c.type) << c.name << " " << c.link;
        EXPECT_STREQ(EntryTypeText(EntryTypeOf(c.name, c.link, c.directory)), c.text);
    }
}

TEST(EntryDisplay, SizeOnlyForFilesAndInFull)
{
    // 5LL << 30 is 5 * 1073741824 = 5368709120, which does not fit in 32 bits, so a narrowed size
    // would show here. The LL keeps the shift itself in 64 bits.
    EXPECT_EQ(FormatEntrySize(EntryType::File, 5LL << 30), "5368709120");
    EXPECT_EQ(FormatEntrySize(EntryType::File, 0), "0");
    for (EntryType t : {EntryType::Directory, EntryType::Link, EntryType::RootDirectory})
        EXPECT_EQ(FormatEntrySize(t, 42), "n/a");
}

TEST(EntryDisplay, DateIsTheLongLocalForm)
{
    // The moment is built from local time and shown in local time, so the expected text holds in
    // whatever time zone the test runs.
    const std::int64_t when = FromLocalTime(2023, 3, 14, 12, 41, 29);
    const std::string text = FormatEntryDate(when);
    EXPECT_NE(text.find("Tuesday, March 14, 2023"), std::string::npos) << text;
    EXPECT_NE(text.find("12:41:29"), std::string::npos) << text;
}

}  // namespace
