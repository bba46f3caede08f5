// Deleting a directory tree and files of the file list: rows, disk files and folders, links
// into the subtree, and entry names that try to reach outside their folder.
#include "tests/tree/DeletionFixture.h"
#include "tests/tree/TempFolder.h"

#include <vector>

namespace {

// The row is inserted first and gets its path by an update on the returned id, since the insert is
// given none. The path goes into a quoted SQL literal, so it is escaped. The temporary behind
// c_str() lives until the whole statement ends, which covers the formatting.
std::int32_t AddMappedDir(const DomainWorld& w, std::int32_t parent, const std::string& name, const std::string& path)
{
    const std::int32_t id = AddEntry(w.domain, w.alice, w.staff, parent, name, true);
    ExecuteSql(SqlFormat("update files set path='%s' where id=%d", SqlEscape(path).c_str(), id));
    return id;
}

// Adds the row only. A test that needs the file on disk as well creates it through its
// CTempFolder, so row and file can be made to disagree on purpose.
std::int32_t AddFile(const DomainWorld& w, std::int32_t parent, const std::string& name)
{
    return AddEntry(w.domain, w.alice, w.staff, parent, name, false, 1);
}

// alice's /top on disk, each folder mapped by its own directory row:
//   top/a.txt  top/sub/b.txt  top/sub/deep/c.txt  top/keep/k.txt  top/keep/stray.txt (unlisted)
//   and /top/virtual, with no Path, holding the entry v.txt.
struct Tree {
    // Parents come before children, because each row needs the id of the directory above it. The
    // mapped folders are made in the same calls, so they exist before the files are written into
    // them.
    explicit Tree(const DomainWorld& w)
    {
        top = AddMappedDir(w, w.aliceRoot, "top", disk.Folder("top"));
        sub = AddMappedDir(w, top, "sub", disk.Folder("top/sub"));
        deep = AddMappedDir(w, sub, "deep", disk.Folder("top/sub/deep"));
        keep = AddMappedDir(w, top, "keep", disk.Folder("top/keep"));
        virtualDir = AddEntry(w.domain, w.alice, w.staff, top, "virtual", true);
        for (const char* f :
             {"top/a.txt", "top/sub/b.txt", "top/sub/deep/c.txt", "top/keep/k.txt", "top/keep/stray.txt"})
            disk.File(f);
        // The order matters to callers that index this list: files[2] is c.txt in deep, the one
        // file below both top and sub. stray.txt gets no row here.
        files = {AddFile(w, top, "a.txt"), AddFile(w, sub, "b.txt"), AddFile(w, deep, "c.txt"),
                 AddFile(w, keep, "k.txt")};
        // Kept apart from files because its row outlives the deletion of the tree, while the rows
        // in files go.
        virtualFile = AddFile(w, virtualDir, "v.txt");
    }
    std::vector<std::int32_t> Directories() const { return {top, sub, deep, keep, virtualDir}; }

    CTempFolder disk;
    std::int32_t top = 0, sub = 0, deep = 0, keep = 0, virtualDir = 0, virtualFile = 0;
    std::vector<std::int32_t> files;
};

// Each test gets a fresh fixture, but within one test the records in prompts and op add up across
// calls. Loops therefore clear them or count the total.
class EntryDeletionTest : public DeletionTest {};

TEST_P(EntryDeletionTest, TreeWithoutPhysicalDeletionLeavesTheDiskAlone)
{
    const DomainWorld w = BuildDomain("alpha");
    const Tree t(w);
    // The first value answers the question itself, the second says whether files on disk go too.
    // Here the rows go and the disk stays.
    prompts.confirmation = {true, false};

    EXPECT_TRUE(cascades.DeleteDirectoryTree(t.top));

    EXPECT_EQ(prompts.firstLines, std::vector<std::string>{"Deleting directory or directories"});
    EXPECT_TRUE(prompts.linkLists.empty());
    for (std::int32_t id : t.Directories())
        EXPECT_FALSE(FileRowExists(id)) << id;
    for (std::int32_t id : t.files)
        EXPECT_FALSE(FileRowExists(id)) << id;
    // A directory without a Path is skipped: its entries stay, under a Parent that is gone.
    EXPECT_TRUE(FileRowExists(t.virtualFile));
    for (std::int32_t id : {w.aliceRoot, w.docs, w.readme})
        EXPECT_TRUE(FileRowExists(id)) << id;
    for (const char* f : {"top/a.txt", "top/sub/b.txt", "top/sub/deep/c.txt", "top/keep/k.txt", "top/keep/stray.txt"})
        EXPECT_TRUE(t.disk.Exists(f)) << f;
    EXPECT_TRUE(op.told.empty());
}

// Each case deletes one directory of a new tree and compares what is left on disk. The rows must
// go even where a folder has to stay.
TEST_P(EntryDeletionTest, PhysicalDeletionRemovesFilesAndEveryFolderEmptiedDeepestFirst)
{
    struct Case {
        const char* deleted;
        std::vector<const char*> gone;
        std::vector<const char*> kept;
    };
    const Case cases[] = {
        // keep/ still holds an unlisted file, so it and top/ stay.
        {"top", {"top/a.txt", "top/sub", "top/keep/k.txt"}, {"top/keep/stray.txt"}},
        // deep/ goes before sub/, so sub/ is empty at its turn.
        {"sub", {"top/sub"}, {"top/a.txt", "top/keep/k.txt", "top/keep/stray.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        // Both cases run in the same test, so each builds a domain under its own name, domain-top
        // and then domain-sub.
        const DomainWorld w = BuildDomain(std::string("domain-") + c.deleted);
        const Tree t(w);
        prompts.confirmation = {true, true};
        // The conversion to std::string makes this a comparison of text; two const char pointers
        // would be compared by address.
        EXPECT_TRUE(cascades.DeleteDirectoryTree(std::string(c.deleted) == "top" ? t.top : t.sub));
        for (const char* f : c.gone)
            EXPECT_FALSE(t.disk.Exists(f)) << f;
        for (const char* f : c.kept)
            EXPECT_TRUE(t.disk.Exists(f)) << f;
        // These three rows lie below both starting points, so the checks hold for either case: top
        // contains sub, and sub contains deep with c.txt.
        EXPECT_FALSE(FileRowExists(t.sub));
        EXPECT_FALSE(FileRowExists(t.deep));
        EXPECT_FALSE(FileRowExists(t.files[2]));
    }
}

TEST_P(EntryDeletionTest, RootsAreRefusedAndCancelChangesNothing)
{
    const DomainWorld w = BuildDomain("alpha");
    const std::int32_t shared = AddEntry(w.domain, w.systemUser, w.staff, 0, "shared", true, -1);
    struct Case {
        const char* what;
        std::int32_t directory;
        bool confirmed;
        std::vector<std::string> told;
    };
    // The cancelled case still has the disk option set, so a cancel has to win over it. It is also
    // silent, whereas the refused roots produce a message.
    const Case cases[] = {
        {"a user's root", w.aliceRoot, true, {"Cannot delete the root directory of the domain."}},
        {"a group-shared directory", shared, true, {"Cannot delete the root directory of the domain."}},
        {"cancelled", w.docs, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        op.told.clear();
        prompts.confirmation = {c.confirmed, true};
        EXPECT_FALSE(cascades.DeleteDirectoryTree(c.directory));
        EXPECT_EQ(op.told, c.told);
        for (std::int32_t id : {w.aliceRoot, shared, w.docs, w.readme})
            EXPECT_TRUE(FileRowExists(id)) << id;
    }
    // The list is not cleared in the loop, so three cases give three entries: the question is put
    // for the two refused roots as well.
    EXPECT_EQ(prompts.firstLines.size(), 3u);
    EXPECT_TRUE(prompts.linkLists.empty());
}

TEST_P(EntryDeletionTest, LinksIntoTheSubtreeAreShownAndGoOnlyOnOk)
{
    const DomainWorld w = BuildDomain("alpha");
    const Tree t(w);
    const std::int32_t bob = AddUser(w.domain, w.staff, "bob");
    const std::int32_t bobRoot = AddRoot(w.domain, bob, w.staff);
    // The link points at deep, two levels below the directory being deleted, so finding it takes a
    // search of the whole subtree and not just of top. The link to docs is the counterpart that
    // must be neither listed nor removed.
    const std::int32_t intoTree = AddEntry(w.domain, bob, w.staff, bobRoot, "deep-link", true, 0, t.deep);
    const std::int32_t elsewhere = AddEntry(w.domain, bob, w.staff, bobRoot, "docs-link", true, 0, w.docs);

    prompts.confirmation = {true, true};
    // Declining the links calls off the whole deletion, although the first question was confirmed
    // with disk files included. Nothing may be removed before this answer is known.
    prompts.deleteLinks = false;
    EXPECT_FALSE(cascades.DeleteDirectoryTree(t.top));
    // Asserted rather than expected, because the lines below index into both lists.
    ASSERT_EQ(prompts.linkLists.size(), 1u);
    ASSERT_EQ(prompts.linkLists[0].size(), 1u);
    EXPECT_EQ(prompts.linkLists[0][0].name, "deep-link");
    EXPECT_EQ(prompts.linkLists[0][0].login, "bob");
    for (std::int32_t id : t.Directories())
        EXPECT_TRUE(FileRowExists(id)) << id;
    for (std::int32_t id : t.files)
        EXPECT_TRUE(FileRowExists(id)) << id;
    EXPECT_TRUE(FileRowExists(intoTree));
    EXPECT_TRUE(t.disk.Exists("top/sub/deep/c.txt"));

    prompts.deleteLinks = true;
    EXPECT_TRUE(cascades.DeleteDirectoryTree(t.top));
    // One list from the declined attempt and one from this one.
    EXPECT_EQ(prompts.linkLists.size(), 2u);
    for (std::int32_t id : t.Directories())
        EXPECT_FALSE(FileRowExists(id)) << id;
    for (std::int32_t id : t.files)
        EXPECT_FALSE(FileRowExists(id)) << id;
    EXPECT_FALSE(FileRowExists(intoTree));
    EXPECT_TRUE(FileRowExists(elsewhere));
    EXPECT_TRUE(FileRowExists(w.docs));
    EXPECT_FALSE(t.disk.Exists("top/sub"));
}

// The list mixes two valid files with one from another directory and one without a row. The call
// still succeeds, and f2, which is not listed, must survive.
TEST_P(EntryDeletionTest, FilesOfTheListGoAndThoseAlreadyGoneAreSkipped)
{
    for (bool physical : {false, true}) {
        SCOPED_TRACE(physical ? "with disk files" : "rows only");
        const DomainWorld w = BuildDomain(physical ? "physical" : "rows");
        CTempFolder disk;
        const std::int32_t dir = AddMappedDir(w, w.aliceRoot, "dir", disk.Folder("dir"));
        std::vector<std::int32_t> f;
        for (const char* name : {"f1", "f2", "f3", "f4"}) {
            disk.File(std::string("dir/") + name);
            f.push_back(AddFile(w, dir, name));
        }
        // An FTP session removed f3's row meanwhile; readme lies in another directory.
        ExecuteSql(SqlFormat("delete * from files where id=%d", f[2]));
        prompts.confirmation = {true, physical};
        prompts.firstLines.clear();

        EXPECT_TRUE(cascades.DeleteFiles(dir, {f[3], w.readme, f[0], f[2]}));

        EXPECT_EQ(prompts.firstLines, std::vector<std::string>{"Delete file(s)."});
        EXPECT_FALSE(FileRowExists(f[0]));
        EXPECT_TRUE(FileRowExists(f[1]));
        EXPECT_FALSE(FileRowExists(f[3]));
        EXPECT_TRUE(FileRowExists(w.readme));
        EXPECT_TRUE(FileRowExists(dir));
        // With physical false the file is still there, with physical true it is gone; f4 below
        // follows the same rule.
        EXPECT_EQ(disk.Exists("dir/f1"), !physical);
        EXPECT_TRUE(disk.Exists("dir/f2"));
        EXPECT_TRUE(disk.Exists("dir/f3"));  // no row, nothing to delete by
        EXPECT_EQ(disk.Exists("dir/f4"), !physical);
        EXPECT_TRUE(op.told.empty());
    }
}

TEST_P(EntryDeletionTest, CancelledFileDeletionChangesNothing)
{
    const DomainWorld w = BuildDomain("alpha");
    // The disk option is set although the question is declined, and the row must still be there
    // afterwards.
    prompts.confirmation = {false, true};
    EXPECT_FALSE(cascades.DeleteFiles(w.docs, {w.readme}));
    EXPECT_TRUE(FileRowExists(w.readme));
}

TEST_P(EntryDeletionTest, CraftedNamesNeverRemoveAnythingOutsideTheirFolder)
{
    // Joined to top, the first name leads to the victim beside it and the second to the one in its
    // subfolder, while the two dot names stand for the parent folder and top itself.
    const char* const crafted[] = {"../victim", "sub/victim", "..", ".", ""};
    for (bool wholeTree : {false, true}) {
        SCOPED_TRACE(wholeTree ? "directory tree" : "file list");
        const DomainWorld w = BuildDomain(wholeTree ? "tree" : "list");
        CTempFolder disk;
        const std::int32_t top = AddMappedDir(w, w.aliceRoot, "top", disk.Folder("top"));
        // This folder has no directory row, so deleting the tree must leave it and its file alone
        // too.
        disk.Folder("top/sub");
        disk.File("victim");
        disk.File("top/sub/victim");
        disk.File("top/ok.txt");
        // The ordinary entry shows that disk deletion really ran; without it, the surviving
        // victims would prove nothing.
        std::vector<std::int32_t> entries{AddFile(w, top, "ok.txt")};
        for (const char* name : crafted)
            entries.push_back(AddFile(w, top, name));
        prompts.confirmation = {true, true};

        EXPECT_TRUE(wholeTree ? cascades.DeleteDirectoryTree(top) : cascades.DeleteFiles(top, entries));

        EXPECT_FALSE(disk.Exists("top/ok.txt"));
        EXPECT_TRUE(disk.Exists("victim"));
        EXPECT_TRUE(disk.Exists("top/sub/victim"));
        EXPECT_TRUE(disk.Exists("top/sub"));
        for (std::int32_t id : entries)
            EXPECT_FALSE(FileRowExists(id)) << id;  // the rows go all the same
    }
}

INSTANTIATE_ON_BOTH_ENGINES(EntryDeletionTest);

}  // namespace
