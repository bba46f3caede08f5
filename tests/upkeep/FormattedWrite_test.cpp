// The formatted write on real files: whole lines, replaced files, and the invalid handle.
#include "upkeep/FormattedWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Opens in binary so that "\r\n" comes back unchanged. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FormattedWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/formatted-write-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(FormattedWriteTest, WritesFormattedTextAndReplacesTheFile)
{
    const fs::path p = dir / "out.txt";
    std::ofstream(p) << "an older and longer content that must go";
    CWriteFile f = CWriteFile::Create(p.string());
    ASSERT_TRUE(f.IsValid());
    // "%-5s" pads "ab" on the right to five places and "%3d" pads 7 on the left to three, which
    // gives "ab   |  7". The empty string written next adds no bytes.
    WriteFormatted(f, "%-5s|%3d\r\n", "ab", 7);
    WriteFormatted(f, "%s", "");
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadAll(p), "ab   |  7\r\n");
}

TEST_F(FormattedWriteTest, LinesLongerThanTheBufferAreWrittenWhole)
{
    const fs::path p = dir / "long.txt";
    const std::string text(3000, 'z');
    {
        CWriteFile f = CWriteFile::Create(p.string());
        WriteFormatted(f, "<%s>\r\n", text.c_str());
        // With the terminating null the first string takes 1024 bytes and the second 1025, so they
        // fall on either side of a 1024-byte limit.
        WriteFormatted(f, "%s", std::string(1023, 'y').c_str());
        WriteFormatted(f, "%s", std::string(1024, 'w').c_str());
    }
    EXPECT_EQ(ReadAll(p), "<" + text + ">\r\n" + std::string(1023, 'y') + std::string(1024, 'w'));
}

TEST_F(FormattedWriteTest, AnInvalidHandleSkipsEveryWrite)
{
    // The parent folder does not exist, so the file cannot be created.
    CWriteFile missing = CWriteFile::Create((dir / "no-such-folder" / "out.txt").string());
    EXPECT_FALSE(missing.IsValid());
    WriteFormatted(missing, "%s\r\n", "nowhere");
    EXPECT_FALSE(missing.Close());
    CWriteFile never;
    EXPECT_FALSE(never.IsValid());
    WriteFormatted(never, "%d", 1);
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_TRUE(fs::is_empty(dir));
}
