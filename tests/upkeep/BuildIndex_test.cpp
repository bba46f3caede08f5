// Index files on real folders and both engines, compared byte for byte.
#include "tests/upkeep/DescriptionFixture.h"
#include "upkeep/DescriptionCommands.h"

#include <ctime>

namespace {

// Builds a small tree of records with known titles and dates, writes its index files with a fixed
// time, and compares them with text put together by Head and Local. SetUp stores the domain texts
// and fills pub and sub; a test then calls BuildIndex with its own texts and time, or goes through
// AskIndexOptions and RunBuildIndex as the command does. Dates are formatted in the local zone on
// both sides, so the expected text holds wherever the tests run.
constexpr std::int64_t kNow = 1790000000;    // the time every index here says it was updated
constexpr std::int64_t kMarch = 1773835200;  // mid-March 2026, noon UTC
constexpr std::int64_t kJuly = 1783598400;   // early July 2026, noon UTC

std::string Local(const char* format, std::int64_t when)
{
    const time_t t = static_cast<time_t>(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[128];
    // strftime returns the number of characters written, which sets the length of the string; text
    // that does not fit in the buffer gives 0 and so an empty string.
    return std::string(text, std::strftime(text, sizeof text, format, &tm));
}

// The expected top of an index, up to the row of 61 stars. `header` goes in unchanged and must
// bring its own line end, as the stars after it follow directly.
std::string Head(const std::string& title, const std::string& path, const std::string& header)
{
    return "**\r\n**     Index of: " + title + "\r\n**     Found in: " + path +
           "\r\n** Last updated: " + Local("%A, %B %d, %Y %H:%M:%S %Z", kNow) + "\r\n**\r\n" + header +
           "**\r\n** Filename        Date   Description\r\n" + std::string(61, '*') + "\r\n";
}

class BuildIndexTest : public RefreshTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it creates the world, pub and the folders that the
        // rest relies on.
        RefreshTest::SetUp();
        // Another domain's texts first, so a lookup that ignored the ID would find them.
        SetTexts(AddHome("Other"), "WRONG\r\n", "WRONG\r\n");
        SetTexts(w.domain, "Welcome to pub\r\n", "Thanks for visiting\r\n");
        CDBFile f;
        ASSERT_TRUE(f.OpenById(pub));
        f.Edit();
        f.m_Title = "Public files";
        f.Update();
        fs::create_directory(disk / "sub");
        sub = AddDirectoryRecord(w, pub, "sub", (disk / "sub").string());
        {
            CDBFile s;
            ASSERT_TRUE(s.OpenById(sub));
            s.Edit();
            s.m_Title = "Sub folder";
            // The row for sub shows this date, so it is fixed here instead of being left to the
            // time of the test.
            s.m_Modified = kJuly;
            s.Update();
        }
        // Added out of order, b before a, so that a sorted index cannot be the result of insertion
        // order.
        AddTextEntry(w, pub, "b.txt", "Bee", "", kMarch);
        AddTextEntry(w, pub, "a.txt", "", "", kJuly);
        // At 25 characters this name is wider than the name column, which shows whether it is cut
        // or pushes the date along.
        AddTextEntry(w, pub, "averyveryverylongname.bin", "Long", "", kMarch);
        AddTextEntry(w, sub, "inner.bin", "Inside", "", kJuly);
    }
    static void SetTexts(std::int32_t domain, const std::string& header, const std::string& footer)
    {
        CDBHome h;
        h.m_strFilter = SqlFormat("ID=%d", domain);
        h.Open();
        // A failed ASSERT leaves only this function, so SetUp would carry on with the texts unset,
        // though the test is marked as failed.
        ASSERT_FALSE(h.IsEOF());
        h.Edit();
        h.m_TextHeader = header;
        h.m_TextFooter = footer;
        h.Update();
    }
    std::string March() const { return Local("%y%m%d", kMarch); }
    std::string July() const { return Local("%y%m%d", kJuly); }
    std::int32_t sub = 0;
};

}  // namespace

TEST_P(BuildIndexTest, WritesTheIndexOfEachDirectory)
{
    // The old file is longer than the new index, so any bytes left over from it would show up in
    // the comparison.
    WriteFile(disk / "index.txt", std::string(5000, 'o'));  // an old index is replaced
    // The texts are looked up through the directory's domain, and must not be those of the other
    // domain that SetUp filled first.
    const DomainTexts texts = GetDomainTexts(pub);
    EXPECT_EQ(texts.header, "Welcome to pub\r\n");
    EXPECT_EQ(texts.footer, "Thanks for visiting\r\n");
    BuildIndex(pub, IndexOptions{}, texts, kNow);

    const std::string pubPath = "/pub";
    // Rows are sorted by name, with directories among the files. A name is padded to 18 columns
    // and followed by a space: "a.txt" gets 13 + 1 spaces, while the 25-character name is kept
    // whole with just the one. An entry without a title still has its row, ending in the space
    // after the date. The old index.txt gets no row, as rows come from records.
    EXPECT_EQ(ReadAll(disk / "index.txt"), Head("Public files", pubPath, "Welcome to pub\r\n") + "a.txt              " +
                                               July() +
                                               " \r\n"
                                               "averyveryverylongname.bin " +
                                               March() +
                                               " Long\r\n"
                                               "b.txt              " +
                                               March() +
                                               " Bee\r\n"
                                               "sub                " +
                                               July() +
                                               " Sub folder\r\n"
                                               "Thanks for visiting\r\n**\r\n");
    // The subdirectory has its own title and path but shares the header and footer of the domain.
    EXPECT_EQ(ReadAll(disk / "sub" / "index.txt"), Head("Sub folder", "/pub/sub", "Welcome to pub\r\n") +
                                                       "inner.bin          " + July() +
                                                       " Inside\r\n"
                                                       "Thanks for visiting\r\n**\r\n");
}

TEST_P(BuildIndexTest, SkipsBlankEntriesAndSubdirectoriesWhenAsked)
{
    IndexOptions o;
    o.includeSubdirectories = false;
    o.skipBlank = true;
    // The texts passed in are used, not the stored ones. With an empty footer the closing stars
    // follow the last row directly.
    BuildIndex(pub, o, DomainTexts{"H\r\n", ""}, kNow);
    // Only a.txt is missing, as it has no title. The row for sub stays: leaving out subdirectories
    // means not writing an index inside them.
    EXPECT_EQ(ReadAll(disk / "index.txt"), Head("Public files", "/pub", "H\r\n") + "averyveryverylongname.bin " +
                                               March() +
                                               " Long\r\n"
                                               "b.txt              " +
                                               March() +
                                               " Bee\r\n"
                                               "sub                " +
                                               July() +
                                               " Sub folder\r\n"
                                               "**\r\n");
    EXPECT_FALSE(fs::exists(disk / "sub" / "index.txt"));
}

TEST_P(BuildIndexTest, FoldersThatCannotTakeAnIndexAreSkipped)
{
    // A directory whose folder is gone, and a link (no Path of its own), among the children.
    const std::int32_t gone = AddDirectoryRecord(w, pub, "gone", (disk / "gone").string());
    AddTextEntry(w, gone, "x.bin", "X");
    AddEntry(w.domain, w.alice, w.group, pub, "link", true, 0, sub);
    RunBuildIndex(pub, IndexOptions{});
    EXPECT_TRUE(fs::exists(disk / "index.txt"));
    EXPECT_TRUE(fs::exists(disk / "sub" / "index.txt"));
    // The missing folder is skipped rather than created, and the valid folders still get their
    // index.
    EXPECT_FALSE(fs::exists(disk / "gone"));
    EXPECT_TRUE(op.Told().empty());
    EXPECT_EQ(GetDomainTexts(0).header, "");
}

TEST_P(BuildIndexTest, TheCommandAsksForADirectoryAndOptions)
{
    // Without a directory the answer is empty even though the options would have been accepted.
    EXPECT_FALSE(AskIndexOptions(op, std::nullopt, [](IndexOptions&) { return true; }));
    EXPECT_EQ(op.Told(), (std::vector<std::string>{"Please select a directory."}));
    EXPECT_FALSE(AskIndexOptions(op, pub, [](IndexOptions&) { return false; }));
    const std::optional<IndexOptions> o = AskIndexOptions(op, pub, [](IndexOptions& options) {
        // These are the defaults the dialog opens with; the change made below has to come back in
        // the result.
        EXPECT_TRUE(options.includeSubdirectories);
        EXPECT_FALSE(options.skipBlank);
        options.skipBlank = true;
        return true;
    });
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->skipBlank);
    RunBuildIndex(pub, *o);
    // Asking only collects the options, so the file read here comes from RunBuildIndex, which
    // looks up the domain texts by itself.
    const std::string index = ReadAll(disk / "index.txt");
    EXPECT_NE(index.find("Welcome to pub\r\n"), std::string::npos);
    // a.txt has no title, so its absence proves that the changed option reached the index.
    EXPECT_EQ(index.find("a.txt"), std::string::npos);
}

INSTANTIATE_ON_BOTH_ENGINES(BuildIndexTest);
