// The file property sheet's procedures on both engines and real folders: what the sheet is
// shown, the rename rules, the disk rename, the blank-name loop, and display paths.
#include "tests/tree/DeletionFixture.h"
#include "tests/tree/ScriptedPropertySheets.h"
#include "tests/tree/TempFolder.h"
#include "tree/EntryPath.h"
#include "tree/EntryProperties.h"

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the row again into the caller's record and returns its address, so that a check can go on
// with "->". It uses EXPECT because gtest's ASSERT macros need a function returning void; after a
// failed open the caller still gets the record.
CDBFile* Reopen(CDBFile& record, std::int32_t id)
{
    EXPECT_TRUE(record.OpenById(id));
    return &record;
}

// Each test starts with alice's root directory, the directory pub below it and the file a.txt in
// pub. pub and a.txt exist both as rows and on disk, so a rename can be checked on both sides. A
// test queues its edits in sheets and reads the messages the operator got from op.told.
class EntryPropertiesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        w = BuildDomain("alpha");
        pub = AddEntry(w.domain, w.alice, w.staff, w.aliceRoot, "pub", true);
        // The row's path must name the real temporary folder, because a file's rename on disk goes
        // through the path of its parent directory.
        ExecuteSql(SqlFormat("update files set path='%s' where id=%d", SqlEscape(disk.Folder("pub")).c_str(), pub));
        // The file's content is its own relative name and a line end, "pub/a.txt\n", which lets a
        // test recognise the file after it was renamed.
        disk.File("pub/a.txt");
        // The recorded size 3 differs on purpose from the 10 bytes on disk, so a size taken from
        // the disk would be noticed.
        aTxt = AddEntry(w.domain, w.alice, w.staff, pub, "a.txt", false, 3);
    }

    // Runs the sheet once with `edit`, then OK.
    bool Edit(std::int32_t id, std::function<void(EntrySheetValues&)> edit, std::string* name = nullptr)
    {
        // One queued step serves one showing of the sheet and ends it with OK. A showing that
        // finds no step left counts as Cancel.
        sheets.entrySteps.push_back(std::move(edit));
        return properties.EditEntryProperties(id, name);
    }

    // The members are built in the order they are declared, so op and sheets must stay above
    // properties, which is constructed with both.
    CScriptedOperator op;
    CScriptedPropertySheets sheets;
    CEntryProperties properties{op, sheets};
    CTempFolder disk;
    DomainWorld w;
    std::int32_t pub = 0;
    std::int32_t aTxt = 0;
};

TEST_P(EntryPropertiesTest, RootDirectoryIsShownAsRootAndKeepsItsEmptyName)
{
    // The name is left empty on purpose. OK must still save the other fields, which the permission
    // read back below proves.
    EXPECT_TRUE(Edit(w.aliceRoot, [](EntrySheetValues& v) { v.permissions.otherRead = true; }));

    ASSERT_EQ(sheets.entryShown.size(), 1u);
    const EntrySheetValues& shown = sheets.entryShown[0];
    EXPECT_EQ(shown.type, EntryType::RootDirectory);
    EXPECT_EQ(shown.name, "");
    EXPECT_EQ(shown.ownerLogin, "alice");
    EXPECT_EQ(shown.groupName, "staff");
    EXPECT_EQ(shown.domain, w.domain);
    EXPECT_TRUE(op.told.empty());  // an empty name is no blank name for a root
    CDBFile root;
    EXPECT_TRUE(Reopen(root, w.aliceRoot)->m_OtherRead.Value());
    EXPECT_EQ(root.m_Name.Value(), "");
}

TEST_P(EntryPropertiesTest, RenamingAFileRenamesItOnDiskAndSavesEverything)
{
    std::string name;
    EXPECT_TRUE(Edit(
        aTxt,
        [&](EntrySheetValues& v) {
            v.name = "b.txt";
            v.title = "short";
            v.description = "long text";
            v.userId = w.systemUser;
            v.groupId = w.systemGroup;
            // The values alternate through user, group and other, each as read, write, execute.
            // Two neighbouring bits mixed up on the way to the record would therefore fail the
            // check below.
            v.permissions = {true, false, true, false, true, false, true, false, true};
        },
        &name));

    EXPECT_EQ(name, "b.txt");
    EXPECT_FALSE(disk.Exists("pub/a.txt"));
    ASSERT_TRUE(disk.Exists("pub/b.txt"));
    EXPECT_EQ(ReadFile(disk.Path() + "/pub/b.txt"), "pub/a.txt\n");  // the same file
    CDBFile f;
    Reopen(f, aTxt);
    EXPECT_EQ(f.m_Name.Value(), "b.txt");
    EXPECT_EQ(f.m_Title.Value(), "short");
    EXPECT_EQ(f.m_Description.Value(), "long text");
    EXPECT_EQ(f.m_UserID.Value(), w.systemUser);
    EXPECT_EQ(f.m_GroupID.Value(), w.systemGroup);
    EXPECT_TRUE(f.m_UserRead && !f.m_UserWrite && f.m_UserExecute && !f.m_GroupRead && f.m_GroupWrite &&
                !f.m_GroupExecute && f.m_OtherRead && !f.m_OtherWrite && f.m_OtherExecute);
    EXPECT_EQ(f.m_Size.Value(), 3);  // shown only
    EXPECT_TRUE(op.told.empty());
}

TEST_P(EntryPropertiesTest, RefusedRenamesChangeNothing)
{
    // "taken" has a row but nothing on disk, and ondisk.txt has a file but no row. So each of the
    // two clash messages can come from only one of the checks.
    AddEntry(w.domain, w.alice, w.staff, pub, "taken", true);
    disk.File("pub/ondisk.txt");
    struct Case {
        const char* newName;
        const char* message;
    };
    const Case cases[] = {
        {"b?.txt", "Invalid file name"},
        {"a/b", "Invalid file name"},
        {"..", "Invalid file name"},
        {"b:c", "Invalid file name"},
        {"taken", "Unable to rename.  An entry by this name exists."},
        {"TAKEN", "Unable to rename.  An entry by this name exists."},
        // Not in the database, but on disk: the disk refuses to lose it.
        {"ondisk.txt", "Unable to rename the file."},
    };
    for (const Case& c : cases) {
        // The messages are compared as a whole list, so those of the case before must go first.
        op.told.clear();
        std::string name;
        EXPECT_FALSE(Edit(
            aTxt,
            [&](EntrySheetValues& v) {
                v.name = c.newName;
                // The title is changed along with the name to show that a refused rename drops the
                // entire edit, not only the name.
                v.title = "changed";
            },
            &name))
            << c.newName;
        EXPECT_EQ(op.told, std::vector<std::string>{c.message}) << c.newName;
        // The caller's name is filled in on refusal too, with the name the entry still has.
        EXPECT_EQ(name, "a.txt");
        CDBFile f;
        Reopen(f, aTxt);
        EXPECT_EQ(f.m_Name.Value(), "a.txt");
        EXPECT_EQ(f.m_Title.Value(), "");
        EXPECT_TRUE(disk.Exists("pub/a.txt"));
        // The content shows that the file already there was not overwritten by a.txt, whose
        // content would be "pub/a.txt\n".
        EXPECT_EQ(ReadFile(disk.Path() + "/pub/ondisk.txt"), "pub/ondisk.txt\n");
    }
    // Had "a/b" been taken as a path, a folder "a" might have appeared in the temporary folder.
    EXPECT_FALSE(disk.Exists("a"));
}

TEST_P(EntryPropertiesTest, ARenameOfOnlyTheLetterCaseIsNoClashWithItself)
{
    // Names compare without case, so the entry itself matches its new name.
    const std::int32_t dir = AddEntry(w.domain, w.alice, w.staff, pub, "docs", true);
    const struct {
        std::int32_t id;
        const char* newName;
        const char* onDisk;  // the file's new name on disk, or none for a directory
    } cases[] = {{aTxt, "A.txt", "pub/A.txt"}, {dir, "Docs", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        std::string name;
        EXPECT_TRUE(Edit(
            c.id, [&](EntrySheetValues& v) { v.name = c.newName; }, &name));
        // gtest evaluates the streamed message only when the check fails, that is when told has an
        // element, so front() is never called on an empty list.
        EXPECT_TRUE(op.told.empty()) << op.told.front();
        EXPECT_EQ(name, c.newName);
        CDBFile f;
        EXPECT_EQ(Reopen(f, c.id)->m_Name.Value(), c.newName);
        if (c.onDisk) {
            EXPECT_TRUE(disk.Exists(c.onDisk));
        }
    }
    EXPECT_FALSE(disk.Exists("pub/a.txt"));
}

// The disk rename decides: when it fails, the row keeps its old name, so the database does not
// come to name a file that was never renamed.
TEST_P(EntryPropertiesTest, AFileWithoutItsDiskFileCannotBeRenamed)
{
    std::filesystem::remove(disk.Path() + "/pub/a.txt");
    EXPECT_FALSE(Edit(aTxt, [](EntrySheetValues& v) { v.name = "b.txt"; }));
    EXPECT_EQ(op.told, std::vector<std::string>{"Unable to rename the file."});
    CDBFile f;
    EXPECT_EQ(Reopen(f, aTxt)->m_Name.Value(), "a.txt");
}

TEST_P(EntryPropertiesTest, RenamingADirectoryOrLinkChangesOnlyTheDatabase)
{
    // The last two arguments are the size 0 and the link target pub.
    const std::int32_t link = AddEntry(w.domain, w.alice, w.staff, w.aliceRoot, "to-pub", true, 0, pub);
    // pub must be renamed before the link's sheet is shown, because the target path expected at
    // the end contains the new name.
    EXPECT_TRUE(Edit(pub, [](EntrySheetValues& v) { v.name = "public"; }));
    EXPECT_TRUE(Edit(link, [](EntrySheetValues& v) { v.name = "to-public"; }));

    EXPECT_TRUE(op.told.empty());
    CDBFile d;
    Reopen(d, pub);
    EXPECT_EQ(d.m_Name.Value(), "public");
    // A directory's name and its path on disk are separate. The row is now called "public" while
    // its path still ends in "/pub", so the files below it are still found.
    EXPECT_EQ(d.m_Path.Value(), disk.Path() + "/pub");
    EXPECT_TRUE(disk.Exists("pub/a.txt"));
    EXPECT_FALSE(disk.Exists("public"));
    CDBFile l;
    EXPECT_EQ(Reopen(l, link)->m_Name.Value(), "to-public");
    // The link was shown with its target's display path, after the directory's rename.
    ASSERT_EQ(sheets.entryShown.size(), 2u);
    EXPECT_EQ(sheets.entryShown[1].type, EntryType::Link);
    EXPECT_EQ(sheets.entryShown[1].linkTarget, "alice//public");
}

TEST_P(EntryPropertiesTest, ALinkIsStoredWithoutAPath)
{
    const std::int32_t link = AddEntry(w.domain, w.alice, w.staff, w.aliceRoot, "to-pub", true, 0, pub);
    // A path is forced into the row to show that a link's path is neither displayed nor kept: the
    // sheet gets an empty one, and OK writes the empty one back.
    ExecuteSql(SqlFormat("update files set path='/somewhere' where id=%d", link));
    EXPECT_TRUE(Edit(link, [](EntrySheetValues& v) { v.title = "t"; }));
    EXPECT_EQ(sheets.entryShown.at(0).path, "");
    CDBFile l;
    EXPECT_EQ(Reopen(l, link)->m_Path.Value(), "");
}

TEST_P(EntryPropertiesTest, CancelSavesNothingAndGivesTheOldName)
{
    std::string name;
    // No step is queued, so the sheet is cancelled at its first showing. The old name is still
    // handed back.
    EXPECT_FALSE(properties.EditEntryProperties(aTxt, &name));
    EXPECT_EQ(name, "a.txt");
    EXPECT_EQ(sheets.entryShown.size(), 1u);
    // An id without a row returns false before any sheet is shown, so the count of showings stays
    // at 1.
    EXPECT_FALSE(properties.EditEntryProperties(999999, &name));  // gone meanwhile
    EXPECT_EQ(sheets.entryShown.size(), 1u);
}

// The blank-name check sits in a loop round the sheet. The first step clears the name, the
// operator is told once, and the sheet comes up again. The second showing is either filled in or,
// without a step, cancelled.
TEST_P(EntryPropertiesTest, BlankNameShowsTheSheetAgainUntilFilledOrCancelled)
{
    struct Case {
        bool fillInAgain;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        // Both cases share one fixture, so the showings and messages of the first would be counted
        // in the second.
        sheets.entryShown.clear();
        op.told.clear();
        CDBFile entry;
        entry.Open();
        // The record is in its adding state when the sheet gets it, which is how the procedure is
        // used for an entry that has no row yet.
        entry.AddNew();
        entry.m_Name = "new";
        entry.m_Parent = pub;
        entry.m_Domain = w.domain;
        entry.m_UserID = w.alice;
        sheets.entrySteps.push_back([](EntrySheetValues& v) {
            v.name.clear();
            v.title = "kept";
        });
        if (c.fillInAgain)
            sheets.entrySteps.push_back([](EntrySheetValues& v) { v.name = "b?.txt"; });

        // The result follows the last showing: true when the name was filled in, false when it was
        // cancelled.
        EXPECT_EQ(properties.EditEntryRecord(entry), c.fillInAgain);

        EXPECT_EQ(op.told, std::vector<std::string>{"File name cannot be blank."});
        ASSERT_EQ(sheets.entryShown.size(), 2u);
        // Shown again with the operator's edits, not the record's.
        EXPECT_EQ(sheets.entryShown[1].name, "");
        EXPECT_EQ(sheets.entryShown[1].title, "kept");
        // The rename rules do not apply to a new entry.
        EXPECT_EQ(entry.m_Name.Value(), c.fillInAgain ? "b?.txt" : "new");
    }
}

// A path is the login of the topmost entry's owner, a slash and that entry's name, then a slash
// and a name for each level below. A user's root has an empty name, which gives "alice/" and for
// pub "alice//pub". The shared directory has a name of its own and gives "system/shared".
TEST_P(EntryPropertiesTest, DisplayPathsOfAUsersTreeAndAGroupSharedDirectory)
{
    const std::int32_t docs = AddEntry(w.domain, w.alice, w.staff, pub, "docs", true);
    const std::int32_t shared = AddEntry(w.domain, w.systemUser, w.staff, 0, "shared", true, -1);
    // alice owns this directory, yet its path begins with "system": only the owner of the topmost
    // entry counts.
    const std::int32_t inShared = AddEntry(w.domain, w.alice, w.staff, shared, "music", true);
    struct Case {
        std::int32_t id;
        const char* path;
    };
    const Case cases[] = {
        {docs, "alice//pub/docs"},
        {pub, "alice//pub"},
        {w.aliceRoot, "alice/"},
        {shared, "system/shared"},
        {inShared, "system/shared/music"},
        {aTxt, ""},  // a file is no directory entry
        {999999, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildEntryPath(c.id), c.path) << c.id;
}

// TEST_P only defines the tests; they run once they are instantiated with an engine, which is done
// here for both.
INSTANTIATE_ON_BOTH_ENGINES(EntryPropertiesTest);

}  // namespace
