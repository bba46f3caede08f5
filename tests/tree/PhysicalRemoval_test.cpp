// Joining a directory's Path and an entry's Name, and the disk removals that must never reach
// outside the directory.
#include "tests/tree/TempFolder.h"
#include "tree/PhysicalRemoval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct JoinCase {
    const char* path;
    const char* name;
    const char* expected;
};

// An empty path adds no separator, since "/a.txt" would point to the root of the disk. An empty
// name still gets one, so "/srv/ftp" becomes "/srv/ftp/".
TEST(PhysicalRemoval, JoinAddsOneSeparatorOnlyWhereNeeded)
{
    const JoinCase cases[] = {
        {"/srv/ftp", "a.txt", "/srv/ftp/a.txt"},
        {"/srv/ftp/", "a.txt", "/srv/ftp/a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"", "a.txt", "a.txt"},
        {"/srv/ftp", "", "/srv/ftp/"},
        {"/srv/ftp/", "", "/srv/ftp/"},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(PhysicalFilePath(c.path, c.name), c.expected) << "'" << c.path << "' + '" << c.name << "'";
}

TEST(PhysicalRemoval, OnlyNamesInsideTheirDirectoryArePlain)
{
    // The backslash is plain here although the rename rules refuse it: only a slash separates
    // folders in these paths.
    for (const char* plain : {"a.txt", "..hidden", "a..b", ".profile", "name with blanks", "back\\slash"})
        EXPECT_TRUE(IsPlainEntryName(plain)) << plain;
    // The explicit length 3 keeps the zero character inside the string. Without it the string
    // would end at the zero and be just "a", a plain name.
    const std::string crafted[] = {"",           ".",           "..", "../victim",
                                   "sub/victim", "/etc/passwd", "a/", std::string("a\0b", 3)};
    for (const std::string& name : crafted)
        EXPECT_FALSE(IsPlainEntryName(name)) << name;
}

TEST(PhysicalRemoval, RemovesTheNamedFileAndNothingOutsideItsDirectory)
{
    CTempFolder disk;
    const std::string dir = disk.Folder("dir");
    disk.Folder("dir/sub");
    disk.File("dir/a.txt");
    disk.File("dir/sub/victim");
    disk.File("victim");
    disk.File("dir/kept");

    RemovePhysicalFile(dir, "a.txt");
    // "sub" is a plain name but belongs to a folder, and this call removes files only.
    for (const char* crafted : {"../victim", "sub/victim", "..", ".", "", "sub"})
        RemovePhysicalFile(dir, crafted);
    RemovePhysicalFile("", "kept");          // no Path: never relative to the process's folder
    RemovePhysicalFile(dir, "missing.txt");  // a missing file is no error

    EXPECT_FALSE(disk.Exists("dir/a.txt"));
    EXPECT_TRUE(disk.Exists("victim"));
    EXPECT_TRUE(disk.Exists("dir/sub/victim"));
    EXPECT_TRUE(disk.Exists("dir/sub"));
    EXPECT_TRUE(disk.Exists("dir/kept"));
}

// The removal does not go down into a folder. "outer" stays because it holds "inner", even though
// that one is empty itself.
TEST(PhysicalRemoval, FoldersGoOnlyWhenEmpty)
{
    CTempFolder disk;
    const std::string full = disk.Folder("full");
    disk.File("full/f.txt");
    const std::string empty = disk.Folder("empty");
    const std::string withSub = disk.Folder("outer/inner");

    RemovePhysicalFolder(full);
    // A slash at the end of the path must not keep an empty folder from being removed.
    RemovePhysicalFolder(empty + "/");
    RemovePhysicalFolder(disk.Path() + "/outer");
    // A folder that does not exist is passed over quietly, as a missing file is.
    RemovePhysicalFolder(disk.Path() + "/never-there");

    EXPECT_TRUE(disk.Exists("full/f.txt"));
    EXPECT_FALSE(disk.Exists("empty"));
    EXPECT_TRUE(disk.Exists("outer/inner"));
}

}  // namespace
