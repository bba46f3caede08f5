// A physical directory as a refresh lists it: the name order, and the attributes as Linux
// maps them, on a real folder.
#include "upkeep/DirectoryListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks the order in which names compare, then lists real temporary folders and looks at the
// entries. ListingTest makes a new folder for each test and removes it afterwards; a test fills
// it, calls ListDirectory, and picks entries out by name with FindEntry. The listing has to be
// sorted in the order that CompareNames defines.
TEST(RefreshNames, CompareByteByByteUnsignedWithCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"B", "a", -1},         // upper case before lower case
        {"a", "ab", -1},        // a prefix first
        {"z", "\xc3\xa9", -1},  // bytes above 127 after ASCII, not before
        {"same", "same", 0},   {"Readme", "README", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int r = CompareNames(c.a, c.b);
        // Only the sign is part of the rule, so a result of any size is reduced to -1, 0 or 1
        // before comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/refresh-listing-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // anything lists the folder.
    void Write(const char* name, const std::string& content) { std::ofstream(dir / name) << content; }
    const ListingEntry* Entry(std::vector<ListingEntry>& entries, const char* name) { return FindEntry(entries, name); }
    fs::path dir;
};

TEST_F(ListingTest, EntriesAreSortedAndFoundByName)
{
    // "b" and "B" are two files here, which takes a file system that tells case apart.
    for (const char* name : {"b", "B", "a", "\xc3\xa9t\xc3\xa9", "ab"})
        Write(name, "x");
    std::vector<ListingEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.string(), entries));
    std::vector<std::string> names;
    for (const ListingEntry& e : entries)
        names.push_back(e.name);
    // By first byte: B is 66, a is 97, b is 98 and the accented name starts with 195. As signed
    // bytes the last one would be negative and come first.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_NE(Entry(entries, "ab"), nullptr);
    // The lookup is exact in case, so "A" does not find "a".
    EXPECT_EQ(Entry(entries, "A"), nullptr);
    EXPECT_EQ(Entry(entries, "c"), nullptr);
}

TEST_F(ListingTest, AttributesAsLinuxMapsThem)
{
    Write("plain", "12345");
    Write(".hidden", "h");
    Write("locked", "l");
    // Taking away the owner's write permission is what makes a file read-only in the listing.
    fs::permissions(dir / "locked", fs::perms::owner_read);
    fs::create_directory(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_directory_symlink(dir / "sub", dir / "sublink");
    // A link to a file is listed with the attributes of its target, hence 5 bytes and allowed to
    // be added, while a link to a directory is marked neverAdded.
    fs::create_symlink(dir / "plain", dir / "alias");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    std::vector<ListingEntry> e;
    ASSERT_TRUE(ListDirectory(dir.string(), e));

    // Directories and pipes are expected with size 0, whatever the file system reports for them.
    struct Expect {
        const char* name;
        bool directory, hidden, readOnly, neverAdded;
        std::int64_t size;
    } rows[] = {
        {"plain", false, false, false, false, 5}, {".hidden", false, true, false, false, 1},
        {"locked", false, false, true, false, 1}, {"sub", true, false, false, false, 0},
        {"pipe", false, false, false, true, 0},   {"sublink", true, false, false, true, 0},
        {"alias", false, false, false, false, 5},
    };
    for (const Expect& x : rows) {
        SCOPED_TRACE(x.name);
        const ListingEntry* got = Entry(e, x.name);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->directory, x.directory);
        EXPECT_EQ(got->hidden, x.hidden);
        EXPECT_EQ(got->readOnly, x.readOnly);
        EXPECT_EQ(got->neverAdded, x.neverAdded);
        EXPECT_EQ(got->size, x.size);
        // Entries start out unmatched, so that whoever compares the listing with other data can
        // mark them.
        EXPECT_FALSE(got->matched);
    }
    // A link without a target is left out altogether instead of being listed as neverAdded.
    EXPECT_EQ(Entry(e, "dangling"), nullptr);
    // Eight entries were created and seven are listed, which also rules out rows for "." and "..".
    EXPECT_EQ(e.size(), std::size(rows));
}

TEST_F(ListingTest, TimesAreWholeSecondsOfTheFile)
{
    Write("f", "f");
    // The fraction is one nanosecond short of the next second, so rounding instead of cutting
    // would give 1300000001.
    struct timespec times[2] = {{1300000000, 999999999}, {1400000000, 500000000}};  // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "f").c_str(), times, 0), 0);
    std::vector<ListingEntry> e;
    ASSERT_TRUE(ListDirectory(dir.string(), e));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].accessed, 1300000000);
    EXPECT_EQ(e[0].modified, 1400000000);
    // The birth time is now where the file system keeps one, else the last write.
    EXPECT_TRUE(e[0].created == 1400000000 || e[0].created >= 1600000000);
}

TEST_F(ListingTest, AFileOverFourGibibytesHasItsWholeSize)
{
    const int fd = open((dir / "big").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data, so it normally takes up almost no disk space. A size
    // cut to 32 bits would come out as 1.
    ASSERT_EQ(ftruncate(fd, (4LL << 30) + 1), 0);
    close(fd);
    std::vector<ListingEntry> e;
    ASSERT_TRUE(ListDirectory(dir.string(), e));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].size, (4LL << 30) + 1);
}

TEST_F(ListingTest, AMissingDirectoryCannotBeListed)
{
    // Starts with one entry to show that a failed listing also empties the vector, so no old
    // entries can be mistaken for the folder's content.
    std::vector<ListingEntry> e{ListingEntry{}};
    EXPECT_FALSE(ListDirectory((dir / "missing").string(), e));
    EXPECT_TRUE(e.empty());
}

}  // namespace
