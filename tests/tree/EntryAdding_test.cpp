// Adding entries through the directory window on both engines and real folders: Add Directory
// and Add Shared Directory down to every column of the row written and the nodes shown, the
// checks of a new entry in their order with nothing written by a refusal, and the folders made
// on disk.
#include "tests/tree/DirWindowFixture.h"
#include "tests/tree/TreeRows.h"

#include "tree/DirTreeCommandIds.h"
#include "tree/EntryAdding.h"
#include "tree/PathCreation.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace C = DirTreeCommand;
namespace fs = std::filesystem;

using TreeAdding = DirWindowTest;

// One command on the window, the sheet's answer and the operator's, and what follows.
struct AddStep {
    const char* what;
    const char* select;
    int command;
    // Applied to the sheet before OK; null: cancel the sheet.
    std::function<void(EntrySheetValues&, const std::string& folder)> sheet;
    std::vector<OperatorAnswer> answers;
    const char* proposed;  // the Path the sheet showed, "{f}" for the folder; null: no sheet
    std::vector<std::string> told;
    std::vector<std::string> asked;
    bool written;
    const char* levelOf;  // the node whose level is compared afterwards
    const char* level;
};

std::string InFolder(const std::string& text, const std::string& folder)
{
    std::string out = text;
    for (std::size_t at = out.find("{f}"); at != std::string::npos; at = out.find("{f}"))
        out.replace(at, 3, folder);
    return out;
}

void AcceptAsShown(EntrySheetValues&, const std::string&) {}

TEST_P(TreeAdding, AddCommandsProposeAPathCopyTheParentAndShowTheNewNode)
{
    Open();
    for (const char* path : {"Default", "Default/staff", "Default/staff/alice", "Default/staff/alice/pub"})
        Expand(path);
    const std::string f = folder.Path();
    folder.Folder("shared");
    folder.Folder("pub/sub/deeper");
    const auto path = [](const char* p) {
        return [p](EntrySheetValues& v, const std::string& folder) { v.path = InFolder(p, folder); };
    };
    const auto named = [](const char* name, const char* p) {
        return [name, p](EntrySheetValues& v, const std::string& folder) {
            v.name = name;
            v.path = InFolder(p, folder);
        };
    };
    const std::vector<AddStep> steps = {
        {"below a directory: its Path and the name; the missing folder is made after OK",
         "Default/staff/alice/pub",
         C::AddDirectory,
         AcceptAsShown,
         {OperatorAnswer::Ok},
         "{f}/pub/New",
         {},
         {"Path does not exist.  Create?"},
         true,
         "Default/staff/alice/pub",
         "pub:f:0:+:2|sub:f:1:+:0|New:f:1:+:0"},
        {"below a user: the root has no Path, so the bare name, which names no folder",
         "Default/staff/alice",
         C::AddDirectory,
         AcceptAsShown,
         {},
         "New",
         {"The path does not refer to a directory."},
         {},
         false,
         "Default/staff/alice",
         "alice:u:8:+:2|pub:f:0:+:2|docs:f:1:+:0"},
        {"a missing folder the operator does not want made",
         "Default/staff/alice",
         C::AddDirectory,
         path("{f}/not-made/inner"),
         {OperatorAnswer::Cancel},
         "New",
         {},
         {"Path does not exist.  Create?"},
         false,
         "Default/staff/alice",
         "alice:u:8:+:2|pub:f:0:+:2|docs:f:1:+:0"},
        {"a cancelled sheet",
         "Default/staff/alice",
         C::AddDirectory,
         nullptr,
         {},
         "New",
         {},
         {},
         false,
         "Default/staff/alice",
         "alice:u:8:+:2|pub:f:0:+:2|docs:f:1:+:0"},
        {"below a user, with a name and an absolute Path",
         "Default/staff/alice",
         C::AddDirectory,
         named("inbox", "{f}/inbox"),
         {OperatorAnswer::Ok},
         "New",
         {},
         {"Path does not exist.  Create?"},
         true,
         "Default/staff/alice",
         "alice:u:8:+:3|pub:f:0:+:2|docs:f:1:+:0|inbox:f:1:+:0"},
        {"a shared directory proposes the relative path New",
         "Default/staff",
         C::AddSharedDirectory,
         AcceptAsShown,
         {},
         "New",
         {"The path does not refer to a directory."},
         {},
         false,
         "Default/staff",
         "staff:g:4:+:4|alice:u:8:+:3|bob:u:9:+:0|carol:u:9:+:0|Projects:f:1:+:0"},
        {"a shared directory on an existing folder: no question",
         "Default/staff",
         C::AddSharedDirectory,
         path("{f}/shared"),
         {},
         "New",
         {},
         {},
         true,
         "Default/staff",
         "staff:g:4:+:5|alice:u:8:+:3|bob:u:9:+:0|carol:u:9:+:0|Projects:f:1:+:0|New:f:1:+:0"},
        {"Add Directory on a group",
         "Default/staff",
         C::AddDirectory,
         AcceptAsShown,
         {},
         nullptr,
         {"Select a directory or user to attach to."},
         {},
         false,
         "Default/staff",
         "staff:g:4:+:5|alice:u:8:+:3|bob:u:9:+:0|carol:u:9:+:0|Projects:f:1:+:0|New:f:1:+:0"},
        {"Add Shared Directory on a user",
         "Default/staff/alice",
         C::AddSharedDirectory,
         AcceptAsShown,
         {},
         nullptr,
         {"Select a group to attach the shared directory to."},
         {},
         false,
         "Default/staff/alice",
         "alice:u:8:+:3|pub:f:0:+:2|docs:f:1:+:0|inbox:f:1:+:0"},
        {"below a directory not yet loaded: no node until it is expanded",
         "Default/staff/alice/pub/sub",
         C::AddDirectory,
         named("deeper", "{f}/pub/sub/deeper"),
         {},
         "{f}/pub/sub/New",
         {},
         {},
         true,
         "Default/staff/alice/pub/sub",
         "sub:f:1:+:0"},
    };
    for (const AddStep& s : steps) {
        SCOPED_TRACE(s.what);
        const long before = FileRowCount();
        Select(s.select);
        const std::size_t shown = sheets.entryShown.size();
        if (s.sheet)
            sheets.entrySteps.push_back([&s, f](EntrySheetValues& v) { s.sheet(v, f); });
        op.answers.assign(s.answers.begin(), s.answers.end());
        op.told.clear();
        op.asked.clear();
        Tree().OnCommand(s.command);
        sheets.entrySteps.clear();
        if (s.proposed) {
            ASSERT_EQ(sheets.entryShown.size(), shown + 1);
            EXPECT_EQ(sheets.entryShown.back().path, InFolder(s.proposed, f));
            EXPECT_EQ(sheets.entryShown.back().name, "New");
            EXPECT_EQ(sheets.entryShown.back().type, EntryType::Directory);
        } else {
            EXPECT_EQ(sheets.entryShown.size(), shown) << "no sheet";
        }
        EXPECT_EQ(op.told, s.told);
        std::vector<std::string> asked;
        for (const AskedQuestion& q : op.asked) {
            asked.push_back(q.text);
            EXPECT_EQ(q.buttons, OperatorButtons::OkCancel);
        }
        EXPECT_EQ(asked, s.asked);
        EXPECT_EQ(FileRowCount(), before + (s.written ? 1 : 0));
        EXPECT_EQ(Level(Model(), *At(s.levelOf)), s.level);
    }
    EXPECT_FALSE(fs::exists(f + "/not-made"));
    EXPECT_TRUE(fs::is_directory(f + "/pub/New"));
    EXPECT_TRUE(fs::is_directory(f + "/inbox"));

    // Every column of the rows written, against the rows they were made from.
    const std::int32_t under = RowIdByName(w.pub, "New");
    EXPECT_EQ(ColumnsThatDiffer(w.pub, under),
              (std::map<std::string, std::string>{
                  {"Name", "New"}, {"Parent", std::to_string(w.pub)}, {"Path", f + "/pub/New"}}));
    const std::int32_t inbox = RowIdByName(w.aliceRoot, "inbox");
    EXPECT_EQ(ColumnsThatDiffer(w.aliceRoot, inbox),
              (std::map<std::string, std::string>{
                  {"Name", "inbox"}, {"Parent", std::to_string(w.aliceRoot)}, {"Path", f + "/inbox"}, {"Title", ""}}));
    std::map<std::string, std::string> shared = Columns(RowIdByName(0, "New"));
    for (const char* date : {"Created", "Last Read", "Modified"}) {
        EXPECT_NEAR(std::stoll(shared[date]), DbNow(), 60) << date;
        shared.erase(date);
    }
    shared.erase("ID");
    EXPECT_EQ(shared, (std::map<std::string, std::string>{{"Description", ""},
                                                          {"Directory", "1"},
                                                          {"Domain", std::to_string(w.home)},
                                                          {"Downloads", "0"},
                                                          {"Group Execute", "1"},
                                                          {"Group Read", "1"},
                                                          {"Group Write", "1"},
                                                          {"GroupID", std::to_string(w.staff)},
                                                          {"Link", "0"},
                                                          {"Name", "New"},
                                                          {"Other Execute", "0"},
                                                          {"Other Read", "0"},
                                                          {"Other Write", "0"},
                                                          {"Parent", "0"},
                                                          {"Path", f + "/shared"},
                                                          {"Size", "-1"},
                                                          {"Title", ""},
                                                          {"User Execute", "0"},
                                                          {"User Read", "0"},
                                                          {"User Write", "0"},
                                                          {"UserID", std::to_string(w.systemUser)}}));
    // The directory added below an unloaded node shows once, when it is expanded.
    Expand("Default/staff/alice/pub/sub");
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/pub/sub")), "sub:f:0:+:1|deeper:f:1:+:0");
}

// The checks of a new entry, one refusal at a time below pub: each writes nothing.
TEST_P(TreeAdding, EachCheckRefusesInItsOrderAndWritesNothing)
{
    Open();
    for (const char* path : {"Default", "Default/staff", "Default/staff/alice", "Default/staff/alice/pub"})
        Expand(path);
    const std::string f = folder.Path();
    folder.Folder("elsewhere");
    const std::string longName(300, 'x');
    struct Case {
        const char* what;
        const char* name;
        std::string path;  // "{f}" for the folder
        std::vector<OperatorAnswer> answers;
        const char* told;  // null: accepted
        bool asked;
        const char* made;  // a folder that exists afterwards, relative to the folder
    } cases[] = {
        {"a name the parent holds", "sub", "{f}/elsewhere", {}, "Entry already exists.", false, nullptr},
        {"the name in another case", "SUB", "{f}/elsewhere", {}, "Entry already exists.", false, nullptr},
        // Before the path check: a name taken refuses whatever the path.
        {"a taken name with a path in use", "sub", "{f}/docs", {}, "Entry already exists.", false, nullptr},
        {"a path another entry maps",
         "fresh",
         "{f}/docs",
         {},
         "Directory already in use in the database.",
         false,
         nullptr},
        {"a path in use, written with a trailing slash",
         "fresh",
         "{f}/docs/",
         {},
         "Directory already in use in the database.",
         false,
         nullptr},
        {"a path another domain's entry maps",
         "fresh",
         "{f}/logs",
         {},
         "Directory already in use in the database.",
         false,
         nullptr},
        {"a shared directory's path",
         "fresh",
         "{f}/projects",
         {},
         "Directory already in use in the database.",
         false,
         nullptr},
        {"a relative path", "fresh", "docs", {}, "The path does not refer to a directory.", false, nullptr},
        {"an empty path", "fresh", "", {}, "The path does not refer to a directory.", false, nullptr},
        {"a file", "fresh", "{f}/pub/a.txt", {}, "The path does not refer to a directory.", false, nullptr},
        {"below a file: cannot be made",
         "fresh",
         "{f}/pub/a.txt/inner",
         {OperatorAnswer::Ok},
         "Unable to create path.",
         true,
         nullptr},
        {"a name too long to make, after a folder that was made",
         "fresh",
         "{f}/made-first/" + longName,
         {OperatorAnswer::Ok},
         "Unable to create path.",
         true,
         "made-first"},
        {"declined", "fresh", "{f}/declined", {OperatorAnswer::Cancel}, nullptr, true, nullptr},
    };
    const long before = FileRowCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select("Default/staff/alice/pub");
        sheets.entrySteps.push_back([&c, f](EntrySheetValues& v) {
            v.name = c.name;
            v.path = InFolder(c.path, f);
        });
        op.answers.assign(c.answers.begin(), c.answers.end());
        op.told.clear();
        op.asked.clear();
        Tree().AddDirectory();
        EXPECT_EQ(op.told, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(op.asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(FileRowCount(), before);
        EXPECT_EQ(Level(Model(), *At("Default/staff/alice/pub")), "pub:f:0:+:1|sub:f:1:+:0");
        if (c.made) {
            EXPECT_TRUE(folder.Exists(c.made)) << "folders made before the failure stay";
        }
    }
    EXPECT_FALSE(folder.Exists("declined"));

    // The disk tells paths apart by case, so the database's check does too.
    sheets.entrySteps.push_back([f](EntrySheetValues& v) {
        v.name = "Docs2";
        v.path = f + "/DOCS";
    });
    op.answers = {OperatorAnswer::Ok};
    op.told.clear();
    Tree().AddDirectory();
    EXPECT_EQ(op.told, std::vector<std::string>{});
    EXPECT_EQ(FileRowCount(), before + 1);
    EXPECT_TRUE(fs::is_directory(f + "/DOCS"));
    // A link is not checked against paths or the disk: two links to one target are fine.
    const std::int32_t first = CEntryAdding(op, sheets).AddEntry(w.docs, "toSub", "", w.sub, 0);
    EXPECT_EQ(first, 0) << "the scripted sheet has run out: cancelled";
    for (const char* name : {"toSub", "toSub2"}) {
        sheets.entrySteps.push_back([name](EntrySheetValues& v) { v.name = name; });
        EXPECT_NE(CEntryAdding(op, sheets).AddEntry(w.docs, name, "", w.sub, 0), 0) << name;
    }
    EXPECT_EQ(sheets.entryShown.back().type, EntryType::Link);
    EXPECT_EQ(Columns(RowIdByName(w.docs, "toSub2"))["Path"], "");
    EXPECT_EQ(Columns(RowIdByName(w.docs, "toSub2"))["Link"], std::to_string(w.sub));
}

INSTANTIATE_ON_BOTH_ENGINES(TreeAdding);

TEST(PathCreation, MakesEveryMissingFolderFromTheOutermostIn)
{
    CTempFolder folder;
    const std::string f = folder.Path();
    folder.File("plain");
    struct Case {
        std::string path;
        bool made;
        std::vector<std::string> existAfter;
    } cases[] = {
        {f, true, {""}},
        {f + "/a/b/c", true, {"/a", "/a/b", "/a/b/c"}},
        {f + "/a/b/c/", true, {"/a/b/c"}},
        {f + "//d//e", true, {"/d", "/d/e"}},
        {f + "/plain/x", false, {}},
        {f + "/g/" + std::string(300, 'n') + "/h", false, {"/g"}},
        {"relative/path", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CreatePathDirectories(c.path), c.made);
        for (const std::string& rel : c.existAfter)
            EXPECT_TRUE(fs::is_directory(f + rel)) << rel;
    }
    EXPECT_FALSE(fs::exists("relative"));
}

TEST(PathCreation, ProposedPathsAndDroppedFolderNames)
{
    struct Proposed {
        const char* parent;
        const char* name;
        const char* path;
    } proposed[] = {
        {"/srv/ftp", "New", "/srv/ftp/New"},
        {"/srv/ftp/", "New", "/srv/ftp/New"},
        {"/", "New", "/New"},
        {"", "New", "New"},
    };
    for (const Proposed& p : proposed)
        EXPECT_EQ(ProposedEntryPath(p.parent, p.name), p.path) << p.parent;
    struct Dropped {
        const char* path;
        const char* name;
    } dropped[] = {
        {"/srv/ftp/pub", "pub"}, {"/srv/ftp/pub/", "pub"}, {"/", "Root"}, {"//", "Root"}, {"/home", "home"},
    };
    for (const Dropped& d : dropped)
        EXPECT_EQ(DroppedFolderName(d.path), d.name) << d.path;
}

}  // namespace
