// The directory window on the offscreen platform, on both engines: the tree walks with
// their labels, images, buttons and counts, what each expansion reads, the file list that
// follows the selection, the context menus, and every tree command down to the rows it
// writes and the nodes it shows.
#include "tests/tree/DirWindowFixture.h"
#include "tests/tree/TreeRows.h"

#include "db/BlockRule.h"
#include "db/QueryRecords.h"
#include "tests/tree/DeletionFixture.h"
#include "tree/DirTreeCommandIds.h"
#include "tree/DirTreeImages.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QMenu>
#include <QSplitter>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace C = DirTreeCommand;

// The tables the statements read, in the order they ran.
std::vector<std::string> Sources(const std::vector<std::string>& statements)
{
    static const std::regex from(R"re(\bFROM\s+"?([A-Za-z ]+?)"?(\s|$))re", std::regex::icase);
    std::vector<std::string> tables;
    for (const std::string& sql : statements) {
        std::smatch m;
        tables.push_back(std::regex_search(sql, m, from) ? m[1].str() : "?" + sql);
    }
    return tables;
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text() + (a->isEnabled() ? "" : " (off)");
    return texts;
}

QAction* MenuItem(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

using DirTreeWalk = DirWindowTest;

TEST_P(DirTreeWalk, EachExpansionReadsOneLevelAndShowsItsNodes)
{
    std::unique_ptr<CStatementLog> log = std::make_unique<CStatementLog>();
    Open();
    EXPECT_EQ(Sources(log->Take()), std::vector<std::string>{"Home"}) << "opening reads the domains only";
    EXPECT_EQ(Level(Model(), Model().Root()).substr(Level(Model(), Model().Root()).find('|') + 1),
              "Default:d:3:+:0|harbour:d:3:+:0");
    for (const auto& domain : Model().Root().children)
        EXPECT_TRUE(Model().data(Model().IndexOf(domain.get()), Qt::FontRole).value<QFont>().bold());
    // Drawing asks every node whether it has children: nothing is read for that.
    frame->resize(500, 400);
    frame->show();
    frame->grab();
    EXPECT_TRUE(log->Take().empty());

    struct Step {
        const char* what;
        const char* path;
        const char* level;  // the node and its children afterwards
        std::vector<std::string> reads;
    } steps[] = {
        {"expand", "Default", "Default:d:2:+:3|empty:g:5:+:0|staff:g:5:+:0|system:g:5:+:0", {"Groups"}},
        // A group with no users and no shared directories loses its button.
        {"expand", "Default/empty", "empty:g:5:-:0", {"Users", "Files"}},
        // Users by login, then the shared directories.
        {"expand",
         "Default/staff",
         "staff:g:4:+:4|alice:u:9:+:0|bob:u:9:+:0|carol:u:9:+:0|Projects:f:1:+:0",
         {"Users", "Files"}},
        // A root without subdirectories: no button, and the root itself has no node.
        {"expand", "Default/staff/carol", "carol:u:9:-:0", {"Files", "Files"}},
        // In the order of their IDs, on both engines.
        {"expand", "Default/staff/alice", "alice:u:8:+:2|pub:f:1:+:0|docs:f:1:+:0", {"Files", "Files"}},
        {"expand", "Default/staff/bob", "bob:u:8:+:1|toPub:l:11:+:0", {"Files", "Files"}},
        // A link expands to its target's subdirectories.
        {"expand", "Default/staff/bob/toPub", "toPub:l:10:+:1|sub:f:1:+:0", {"Files", "Files"}},
        {"expand", "Default/staff/alice/docs", "docs:f:1:-:0", {"Files"}},
        {"expand", "Default/staff/alice/pub", "pub:f:0:+:1|sub:f:1:+:0", {"Files"}},
        {"expand", "Default/staff/Projects", "Projects:f:1:-:0", {"Files"}},
        {"expand", "Default/system", "system:g:4:+:2|anonymous:u:9:+:0|system:u:9:+:0", {"Users", "Files"}},
        // Collapsing and expanding a loaded node reads nothing; only the image changes.
        {"collapse", "Default/staff/alice", "alice:u:9:+:2|pub:f:0:+:1|docs:f:1:-:0", {}},
        {"expand", "Default/staff/alice", "alice:u:8:+:2|pub:f:0:+:1|docs:f:1:-:0", {}},
        {"expand", "harbour", "harbour:d:2:+:2|crew:g:5:+:0|system:g:5:+:0", {"Groups"}},
        {"expand", "harbour/crew", "crew:g:4:+:1|dave:u:9:+:0", {"Users", "Files"}},
        {"expand", "harbour/crew/dave", "dave:u:8:+:1|logs:f:1:+:0", {"Files", "Files"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " " + s.path);
        const QModelIndex at = IndexAt(s.path);
        ASSERT_TRUE(at.isValid());
        if (std::string(s.what) == "expand")
            Tree().expand(at);
        else
            Tree().collapse(at);
        EXPECT_EQ(Level(Model(), *At(s.path)), s.level);
        EXPECT_EQ(Sources(log->Take()), s.reads);
    }
    EXPECT_FALSE(Tree().isExpanded(IndexAt("Default/empty"))) << "an empty node stays collapsed";
    EXPECT_TRUE(At("Default/staff/carol")->loaded);
    log.reset();
}

TEST_P(DirTreeWalk, SelectionFillsTheFileListUnderTheWaitCursor)
{
    Open();
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    Expand("Default/staff/bob");
    Expand("Default/staff/alice/pub");
    std::vector<bool> waiting;
    Tree().SetShowDirectory([&](std::int32_t id) {
        waiting.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        frame->List()->ShowDirectory(id);
    });
    struct Case {
        const char* path;
        std::vector<std::string> files;
    } cases[] = {
        {"Default/staff/alice/pub", {"a.txt", "b.txt"}},
        // The user's root has no node of its own: its files are not listed.
        {"Default/staff/alice", {}},
        {"Default/staff/bob/toPub", {"a.txt", "b.txt"}},
        {"Default", {}},
        {"Default/staff/alice/pub/sub", {}},
        {"Default/staff", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Select(c.path);
        EXPECT_EQ(ListedFiles(), c.files);
    }
    EXPECT_EQ(waiting, std::vector<bool>(std::size(cases), true));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(DirTreeWalk, EachKindHasItsContextMenu)
{
    Open();
    frame->resize(500, 400);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    Expand("Default/staff/bob");

    // Nothing selected: only Add Domain.
    QContextMenuEvent beside(QContextMenuEvent::Mouse, QPoint(300, 380),
                             Tree().viewport()->mapToGlobal(QPoint(300, 380)));
    QCoreApplication::sendEvent(Tree().viewport(), &beside);
    EXPECT_EQ(MenuTexts(Tree().ContextMenu()), QStringList{"Add D&omain..."});
    Tree().ContextMenu()->hide();

    struct Case {
        const char* path;
        QStringList items;
    } cases[] = {
        {"Default", {"Domain &Properties...", "&Delete", "&Add Group...", "Add D&omain..."}},
        {"Default/staff",
         {"Group &Properties...", "&Delete", "&Add User...", "Add D&omain...", "Add &Shared Directory..."}},
        {"Default/staff/alice",
         {"&User Properties...", "&Root Properties...", "&Delete", "&Add Directory...", "Add D&omain...",
          "&Paste (off)"}},
        {"Default/staff/alice/pub",
         {"Directory &Properties...", "&Refresh...", "Build &Indexes", "&Add Directory", "Add D&omain...", "&Delete",
          "Cu&t", "&Copy", "&Paste (off)"}},
        {"Default/staff/bob/toPub", {"Link &Properties...", "&Delete", "Add D&omain..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A right click selects the node under the pointer, then opens its kind's menu there.
        const QPoint on = Tree().visualRect(IndexAt(c.path)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, on, Tree().viewport()->mapToGlobal(on));
        QCoreApplication::sendEvent(Tree().viewport(), &click);
        EXPECT_EQ(Tree().SelectedNode(), At(c.path));
        EXPECT_EQ(MenuTexts(Tree().ContextMenu()), c.items);
        EXPECT_EQ(Tree().ContextMenu()->pos(), Tree().viewport()->mapToGlobal(on));
        Tree().ContextMenu()->hide();
    }
    // A click beside the nodes shows the menu of the node selected before; Shift+F10 and the
    // menu key open it by the selected node.
    QCoreApplication::sendEvent(Tree().viewport(), &beside);
    EXPECT_EQ(MenuTexts(Tree().ContextMenu()), cases[4].items);
    Tree().ContextMenu()->hide();
    QTest::keyClick(&Tree(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(Tree().ContextMenu()->isVisible());
    EXPECT_EQ(MenuTexts(Tree().ContextMenu()), cases[4].items);
    EXPECT_TRUE(Tree().viewport()->rect().contains(Tree().viewport()->mapFromGlobal(Tree().ContextMenu()->pos())));
    Tree().ContextMenu()->hide();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(&Tree(), &key);
    EXPECT_EQ(MenuTexts(Tree().ContextMenu()), cases[4].items);
    Tree().ContextMenu()->hide();

    // The menu's commands are the tree's: Link Properties opens the entry sheet on the link row.
    MenuItem(Tree().ContextMenu(), "Link &Properties...")->trigger();
    ASSERT_EQ(sheets.entryShown.size(), 1u);
    EXPECT_EQ(sheets.entryShown[0].name, "toPub");
    EXPECT_EQ(sheets.entryShown[0].type, EntryType::Link);
}

TEST_P(DirTreeWalk, PropertiesOfEachKindRenameItsNodeAndACancelLeavesIt)
{
    Open();
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/system");
    Expand("Default/staff/alice");
    Expand("Default/staff/bob");
    struct Case {
        const char* path;
        std::function<void()> script;  // empty: the sheet is cancelled
        const char* label;             // afterwards
        const char* told;              // the message, if any
    } cases[] = {
        {"harbour", [&] { sheets.domainSteps.push_back([](DomainSheetValues& v) { v.name = "port"; }); }, "port", ""},
        {"port", {}, "port", ""},
        {"Default/staff", [&] { groupSheet.edits.push_back([](GroupSheetValues& v) { v.name = "team"; }); }, "team",
         ""},
        {"Default/team", {}, "team", ""},
        {"Default/team/alice", [&] { userSheet.edits.push_back([](UserSheetValues& v) { v.login = "Alicia"; }); },
         "alicia", ""},
        {"Default/team/bob", [&] { userSheet.edits.push_back([](UserSheetValues& v) { v.login = "carol"; }); }, "bob",
         "A user by this name already exists."},
        // Unlike the Users window, the tree does not keep the reserved logins.
        {"Default/system/anonymous", [&] { userSheet.edits.push_back([](UserSheetValues& v) { v.login = "guest"; }); },
         "guest", ""},
        {"Default/team/alicia/pub",
         [&] { sheets.entrySteps.push_back([](EntrySheetValues& v) { v.name = "public"; }); }, "public", ""},
        {"Default/team/alicia/public", {}, "public", ""},
        {"Default/team/bob/toPub",
         [&] { sheets.entrySteps.push_back([](EntrySheetValues& v) { v.name = "shortcut"; }); }, "shortcut", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CDirTreeNode* node = At(c.path);
        ASSERT_NE(node, nullptr);
        Tree().Select(node);
        op.told.clear();
        if (c.script)
            c.script();
        EXPECT_TRUE(Tree().OnCommand(C::Properties));
        EXPECT_EQ(node->label, c.label);
        EXPECT_EQ(Model().data(Model().IndexOf(node)).toString().toStdString(), c.label);
        EXPECT_EQ(op.told, c.told[0] ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    }
    // What the sheets stored is in the rows.
    EXPECT_EQ(GetUserLogin(w.alice), "alicia");
    EXPECT_EQ(GetUserLogin(w.bob), "bob");
    EXPECT_EQ(GetUserLogin(w.anonymous), "guest");
    EXPECT_EQ(GetGroupName(w.staff), "team");
    CDBFile pub;
    ASSERT_TRUE(pub.OpenById(w.pub));
    EXPECT_EQ(pub.m_Name.Value(), "public");
    CDBHome harbour;
    harbour.m_strFilter = SqlFormat("id=%d", w.harbour);
    harbour.Open();
    EXPECT_EQ(harbour.m_Name.Value(), "port");

    // Root Properties: the entry sheet on the user's root directory.
    Select("Default/team/carol");
    sheets.entryShown.clear();
    EXPECT_TRUE(Tree().OnCommand(C::RootProperties));
    ASSERT_EQ(sheets.entryShown.size(), 1u);
    EXPECT_EQ(sheets.entryShown[0].type, EntryType::RootDirectory);
    Select("Default/team/alicia/public");
    EXPECT_TRUE(Tree().OnCommand(C::RootProperties));
    EXPECT_EQ(sheets.entryShown.size(), 1u) << "Root Properties acts only on a user";
}

TEST_P(DirTreeWalk, DeletingRemovesTheNodesOfWhatWasDeleted)
{
    Open();
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    Expand("Default/staff/alice/pub");
    Expand("Default/staff/bob");
    Expand("Default/staff/bob/toPub");
    Expand("harbour");
    ASSERT_NE(At("Default/staff/bob/toPub/sub"), nullptr);

    // A directory shown below its parent and below a link to that parent: both nodes go.
    Select("Default/staff/alice/pub/sub");
    EXPECT_TRUE(Tree().OnCommand(C::Delete));
    EXPECT_EQ(prompts.firstLines, std::vector<std::string>{"Deleting directory or directories"});
    EXPECT_EQ(At("Default/staff/alice/pub/sub"), nullptr);
    EXPECT_EQ(At("Default/staff/bob/toPub/sub"), nullptr);
    // Left without children, both close.
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/pub")), "pub:f:1:-:0");
    EXPECT_EQ(Level(Model(), *At("Default/staff/bob/toPub")), "toPub:l:11:-:0");
    EXPECT_FALSE(Tree().isExpanded(IndexAt("Default/staff/alice/pub")));
    EXPECT_FALSE(FileRowExists(w.sub));
    EXPECT_TRUE(FileRowExists(w.pub));

    struct Case {
        const char* path;
        std::vector<OperatorAnswer> answers;
        bool gone;
        const char* told;
    } cases[] = {
        {"Default/staff/bob/toPub", {OperatorAnswer::Cancel}, false, ""},
        {"Default/staff/bob/toPub", {OperatorAnswer::Ok}, true, ""},
        {"Default/staff/carol", {OperatorAnswer::No}, false, ""},
        {"Default/staff/carol", {OperatorAnswer::Yes}, true, ""},
        {"Default/empty", {OperatorAnswer::Yes}, true, ""},
        {"Default", {}, false, "Cannot delete the default domain."},
        {"harbour", {OperatorAnswer::Yes}, true, ""},
        // A user's root, shown by the user node, cannot be reached; a shared directory is refused.
        {"Default/staff/Projects", {}, false, "Cannot delete the root directory of the domain."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CDirTreeNode* node = At(c.path);
        ASSERT_NE(node, nullptr);
        CDirTreeNode* parent = node->parent;
        const std::int32_t countBefore = parent->childCount;
        Tree().Select(node);
        op.answers.assign(c.answers.begin(), c.answers.end());
        op.told.clear();
        Tree().OnCommand(C::Delete);
        EXPECT_EQ(At(c.path) == nullptr, c.gone);
        EXPECT_EQ(parent->childCount, countBefore - (c.gone ? 1 : 0));
        EXPECT_EQ(static_cast<std::size_t>(parent->childCount), parent->children.size());
        EXPECT_EQ(op.told, c.told[0] ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    }
    EXPECT_FALSE(FileRowExists(w.toPub));
    EXPECT_EQ(GetUserLogin(w.carol), "<Unknown>");
    EXPECT_EQ(GetGroupName(w.empty), "<Unknown>");
    EXPECT_EQ(CountRows<CDBHome>(SqlFormat("id=%d", w.harbour)), 0);
    EXPECT_TRUE(FileRowExists(w.projects));
}

TEST_P(DirTreeWalk, AddDomainAppendsABoldNodeWithTheDomainsRecordsAndRules)
{
    Open();
    // Selected node or none, the command is the same.
    sheets.domainSteps.push_back([](DomainSheetValues& v) {
        v.name = "Quay";
        v.ip = "127.0.0.9";
        v.motd = "Welcome to the quay";
        v.rulesShown = true;
        v.rules = {ParseRuleText("Allow\t127.0.0.1"), ParseRuleText("Block\t*.*.*.*")};
    });
    EXPECT_TRUE(Tree().OnCommand(C::AddDomain));
    ASSERT_EQ(sheets.domainShown.size(), 1u);
    EXPECT_EQ(sheets.domainShown[0].name, "New");
    ASSERT_EQ(Model().Root().children.size(), 3u);
    const CDirTreeNode& added = *Model().Root().children.back();
    EXPECT_EQ(Describe(Model(), added), "Quay:d:3:+:0");
    EXPECT_TRUE(Model().data(Model().IndexOf(&added), Qt::FontRole).value<QFont>().bold());

    CDBHome home;
    home.m_strFilter = "name='Quay'";
    home.Open();
    ASSERT_FALSE(home.IsEOF());
    EXPECT_EQ(home.m_ID.Value(), added.id);
    EXPECT_EQ(home.m_IP.Value(), "127.0.0.9");
    EXPECT_EQ(home.m_MOTD.Value(), "Welcome to the quay");
    EXPECT_NE(GetSystemGroupId(added.id), 0);
    EXPECT_NE(GetAnonymousUserId(added.id), 0);
    // The rules typed into the new domain's sheet are its rules.
    const std::vector<BlockRule> rules = LoadBlockRules(added.id);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(RuleText(rules[0]), "Allow\t127.0.0.1");
    EXPECT_EQ(RuleText(rules[1]), "Block\t*.*.*.*");

    // Expanding it shows its system group, the one the records made.
    Tree().expand(Model().IndexOf(&added));
    EXPECT_EQ(Level(Model(), added), "Quay:d:2:+:1|system:g:5:+:0");

    // A cancelled sheet adds nothing; a second "New" is refused, as its row could not be told apart.
    EXPECT_TRUE(Tree().OnCommand(C::AddDomain));
    sheets.domainSteps.push_back([](DomainSheetValues&) {});
    sheets.domainSteps.push_back([](DomainSheetValues&) {});
    EXPECT_TRUE(Tree().OnCommand(C::AddDomain));
    EXPECT_TRUE(op.told.empty());
    EXPECT_TRUE(Tree().OnCommand(C::AddDomain));
    EXPECT_EQ(op.told, std::vector<std::string>{"A domain by the name 'New' already exists."});
    EXPECT_EQ(CountRows<CDBHome>("name='New'"), 1);
    ASSERT_EQ(Model().Root().children.size(), 4u);
    EXPECT_EQ(Model().Root().children.back()->label, "New");
    EXPECT_NE(GetSystemGroupId(Model().Root().children.back()->id), 0);
}

TEST_P(DirTreeWalk, AddedGroupsAndUsersAppearUnderTheirLoadedNodes)
{
    Open();
    Expand("Default");
    Expand("Default/staff");
    // Add Group on a domain node: in that domain, shown at the end of its loaded node.
    Select("Default");
    groupSheet.edits.push_back([](GroupSheetValues& v) { v.name = "visitors"; });
    EXPECT_TRUE(Tree().OnCommand(C::AddGroup));
    EXPECT_EQ(Level(Model(), *At("Default")),
              "Default:d:2:+:4|empty:g:5:+:0|staff:g:4:+:4|system:g:5:+:0|visitors:g:5:+:0");
    EXPECT_EQ(GetGroupDomain(At("Default/visitors")->id), w.home);
    // Under a domain not loaded yet, the group waits for its first expansion.
    Select("harbour");
    groupSheet.edits.push_back([](GroupSheetValues& v) { v.name = "dock"; });
    Tree().OnCommand(C::AddGroup);
    EXPECT_EQ(At("harbour")->childCount, 0);
    Expand("harbour");
    EXPECT_EQ(Level(Model(), *At("harbour")), "harbour:d:2:+:3|crew:g:5:+:0|dock:g:5:+:0|system:g:5:+:0");

    // Add User on a group node: the group's domain and the group, no questions.
    Select("Default/staff");
    userSheet.edits.push_back([](UserSheetValues& v) { v.login = "erin"; });
    EXPECT_TRUE(Tree().OnCommand(C::AddUser));
    EXPECT_EQ(Level(Model(), *At("Default/staff")),
              "staff:g:4:+:5|alice:u:9:+:0|bob:u:9:+:0|carol:u:9:+:0|Projects:f:1:+:0|erin:u:9:+:0");
    EXPECT_EQ(GetUserDomain(At("Default/staff/erin")->id), w.home);
    // The new user's root has no subdirectories yet.
    Expand("Default/staff/erin");
    EXPECT_EQ(Level(Model(), *At("Default/staff/erin")), "erin:u:9:-:0");

    // A group not loaded: nothing is inserted now.
    Tree().InsertUserNode(w.anonymous);
    EXPECT_EQ(At("Default/system")->childCount, 0);
    // An account that does not exist changes nothing.
    Tree().InsertUserNode(w.alice + 10000);
    Tree().InsertGroupNode(w.staff + 10000);
    EXPECT_EQ(At("Default")->childCount, 4);
}

TEST_P(DirTreeWalk, ARefreshThatAddedDirectoriesReloadsTheNode)
{
    Open();
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    Expand("Default/staff/alice/pub");
    ASSERT_EQ(Level(Model(), *At("Default/staff/alice/pub")), "pub:f:0:+:1|sub:f:1:+:0");

    // Nothing selected: only a beep. A node other than a directory: nothing.
    Tree().selectionModel()->clearSelection();
    Tree().OnCommand(C::Refresh);
    Select("Default/staff/alice");
    Tree().OnCommand(C::Refresh);
    EXPECT_TRUE(refreshed.empty());

    folder.Folder("pub/fresh");
    folder.File("pub/c.txt");
    Select("Default/staff/alice/pub");
    EXPECT_TRUE(Tree().OnCommand(C::Refresh));
    EXPECT_EQ(refreshed, std::vector<std::int32_t>{w.pub});
    EXPECT_EQ(op.told, std::vector<std::string>{"Tree structure changed.  Refreshing."});
    CDirTreeNode* pub = At("Default/staff/alice/pub");
    EXPECT_FALSE(pub->loaded);
    EXPECT_EQ(Level(Model(), *pub), "pub:f:1:+:0");
    EXPECT_FALSE(Tree().isExpanded(Model().IndexOf(pub)));
    // Expanding it again shows the new subdirectory, and each one once.
    Tree().expand(Model().IndexOf(pub));
    EXPECT_EQ(Level(Model(), *pub), "pub:f:0:+:2|sub:f:1:+:0|fresh:f:1:+:0");

    // No directory added: the file list is refilled, the node left as it is.
    folder.File("pub/d.txt");
    op.told.clear();
    Tree().OnCommand(C::Refresh);
    EXPECT_TRUE(op.told.empty());
    EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_TRUE(pub->loaded);
}

TEST_P(DirTreeWalk, IndexesAndDescriptionsNeedASelectedDirectory)
{
    Open();
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    for (int id : {C::BuildIndexes, C::AddDescriptions}) {
        Select("Default/staff/alice");
        op.told.clear();
        EXPECT_TRUE(Tree().OnCommand(id));
        EXPECT_EQ(op.told, std::vector<std::string>{"Please select a directory."});
    }
    EXPECT_TRUE(indexed.empty());
    EXPECT_TRUE(described.empty());

    Select("Default/staff/alice/pub");
    Tree().OnCommand(C::BuildIndexes);
    EXPECT_EQ(indexed, std::vector<std::int32_t>{w.pub});
    EXPECT_TRUE(folder.Exists("pub/index.txt"));
    EXPECT_TRUE(folder.Exists("pub/sub/index.txt")) << "subdirectories are included by default";

    // A run that wants the list reloaded gets it: a row added meanwhile shows.
    AddEntry(w.home, w.alice, w.staff, w.pub, "late.txt", false);
    describeReloads = false;
    Tree().OnCommand(C::AddDescriptions);
    EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"a.txt", "b.txt"}));
    describeReloads = true;
    Tree().OnCommand(C::AddDescriptions);
    EXPECT_EQ(described, (std::vector<std::int32_t>{w.pub, w.pub}));
    EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"a.txt", "b.txt", "late.txt"}));
}

// Renames a table under the record layer's feet for as long as it lives.
class CTableHidden {
public:
    CTableHidden(const char* table) : m_table(table) { Rename(m_table, m_table + "_away"); }
    ~CTableHidden() { Rename(m_table + "_away", m_table); }

private:
    static void Rename(const std::string& from, const std::string& to)
    {
        CDatabase::Lease lease(Database());
        lease->Execute("ALTER TABLE \"" + from + "\" RENAME TO \"" + to + "\"");
    }
    std::string m_table;
};

TEST_P(DirTreeWalk, ADatabaseErrorLeavesTheNodeAsItWas)
{
    Open();
    {
        CTableHidden hidden("Groups");
        Expand("Default");
        ASSERT_EQ(op.told.size(), 1u);
        EXPECT_FALSE(op.told[0].empty());
    }
    CDirTreeNode* node = At("Default");
    EXPECT_FALSE(node->loaded);
    EXPECT_EQ(Level(Model(), *node), "Default:d:3:+:0");
    EXPECT_FALSE(Tree().isExpanded(Model().IndexOf(node)));
    // Once the table is back, the next expansion reads it.
    Expand("Default");
    EXPECT_EQ(Level(Model(), *node), "Default:d:2:+:3|empty:g:5:+:0|staff:g:5:+:0|system:g:5:+:0");
}

TEST_P(DirTreeWalk, LongDomainNamesShowAsTheRecordLayerKeepsThem)
{
    // Opening reads the names into bound columns of 1024 bytes; past that a name is read again
    // through the record layer. Either way the label is what a CDBHome reads: 255 characters.
    std::string twoByte, fourByte;
    for (int i = 0; i < 300; ++i) {
        twoByte += "\xc3\xa9";
        fourByte += "\xf0\x9d\x84\x9e";
    }
    const std::string names[] = {std::string(300, 'a'), twoByte, std::string(1100, 'b'), fourByte};
    {
        CDatabase::Lease lease(Database());
        for (const std::string& name : names) {
            DbValue v;
            v.kind = ColumnKind::Text;
            v.null = false;
            v.text = name;
            lease->Execute("INSERT INTO \"Home\" (\"Name\") VALUES (?)", {v});
        }
    }
    std::map<std::int32_t, std::string> stored;
    CDBHome home;
    home.Open();
    for (; !home.IsEOF(); home.MoveNext())
        stored[home.m_ID.Value()] = home.m_Name.Value();
    Open();
    const auto& domains = Model().Root().children;
    ASSERT_EQ(domains.size(), 2 + std::size(names));
    for (std::size_t i = 0; i < domains.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(domains[i]->label, stored[domains[i]->id]);
        if (i > 0)
            EXPECT_LT(domains[i - 1]->id, domains[i]->id) << "in ID order";
    }
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string& label = domains[2 + i]->label;
        EXPECT_EQ(QString::fromStdString(label).toUcs4().size(), 255) << i;
        EXPECT_EQ(label, names[i].substr(0, label.size())) << i;
    }
}

TEST_P(DirTreeWalk, TheWindowKeepsItsSplitAndRoutesCommandsByFocus)
{
    settings.WriteInt("Position", "VSplit", 230);
    Open();
    EXPECT_EQ(frame->windowTitle(), "Directories");
    EXPECT_FALSE(frame->windowIcon().isNull());
    frame->resize(700, 400);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(frame->Splitter()->sizes().value(0), 230);
    EXPECT_EQ(frame->Splitter()->widget(0), frame->Tree());
    EXPECT_EQ(frame->Splitter()->widget(1), static_cast<QWidget*>(frame->List()));

    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    Select("Default/staff/alice/pub");
    // The list has the focus: Delete is the list's (its files), and leaves the tree alone.
    frame->List()->setFocus();
    frame->List()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(frame->OnCommand(C::Delete));
    EXPECT_EQ(prompts.firstLines, std::vector<std::string>{"Delete file(s)."});
    EXPECT_EQ(ListedFiles(), std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(FileRowExists(w.aTxt));
    // The tree has it: Delete is the tree's.
    frame->Tree()->setFocus();
    Select("Default/staff/alice/docs");
    EXPECT_TRUE(frame->OnCommand(C::Delete));
    EXPECT_EQ(prompts.firstLines.back(), "Deleting directory or directories");
    EXPECT_EQ(At("Default/staff/alice/docs"), nullptr);
    // The list's sort commands reach the list whichever pane has the focus.
    Select("Default/staff/alice/pub");
    EXPECT_TRUE(frame->OnCommand(32825));
    EXPECT_TRUE(frame->IsChecked(32825));
    EXPECT_FALSE(frame->OnCommand(32786)) << "not the window's";

    frame->Splitter()->setSizes({260, 440});
    frame.reset();
    EXPECT_EQ(settings.GetInt("Position", "VSplit", 0), 260);
}

INSTANTIATE_ON_BOTH_ENGINES(DirTreeWalk);

TEST(DirTreeImages, TheStripHasTwelveImagesOnMagenta)
{
    const QImage strip = DirTreeStrip();
    EXPECT_EQ(strip.size(), QSize(16 * 12, 16));
    const std::vector<QIcon> icons = DirTreeIcons(strip);
    ASSERT_EQ(icons.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The corner is background: magenta in the strip, transparent once cut out.
        EXPECT_EQ(strip.pixel(i * 16, 0), qRgb(255, 0, 255));
        const QImage image = icons[static_cast<std::size_t>(i)].pixmap(16, 16).toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(image.pixel(x, y)) == 255;
        EXPECT_GT(drawn, 40) << "an image is drawn";
    }
    // Collapsed and expanded images of a kind differ.
    for (int expanded : {0, 2, 4, 8, 10})
        EXPECT_NE(strip.copy(expanded * 16, 0, 16, 16), strip.copy((expanded + 1) * 16, 0, 16, 16)) << expanded;
}

}  // namespace
