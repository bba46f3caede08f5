// Moving and linking entries through the directory window on both engines: Cut, Copy and Paste
// through the clipboard with the tree's own record, nodes dragged inside the tree and folders
// dropped as a URI list, each drop handled only once the drop handler has returned. Every step
// leaves carol, another user of the same domain, as she was.
#include "tests/tree/DirWindowFixture.h"
#include "tests/tree/TreeRows.h"

#include "tests/admin/support/Xvfb.h"
#include "tree/DirTreeCommandIds.h"
#include "tree/EntryAdding.h"
#include "tree/EntryMoving.h"
#include "tree/TreeTransferRecords.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace C = DirTreeCommand;

class TreeMoving : public DirWindowTest {
protected:
    void SetUp() override
    {
        DirWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        QGuiApplication::clipboard()->clear();
        mine = AddDirectoryRow(w.home, w.carol, w.staff, w.carolRoot, "mine", folder.Folder("mine"));
        Open();
        frame->resize(700, 600);
        frame->show();
        for (const char* path : {"Default", "Default/staff", "Default/staff/alice", "Default/staff/bob",
                                 "Default/staff/carol", "Default/staff/alice/pub", "Default/staff/alice/docs",
                                 "Default/staff/bob/toPub", "Default/empty", "harbour", "harbour/crew"})
            Expand(path);
        carolRows = SubtreeRows(w.carolRoot);
        ASSERT_EQ(carolRows.size(), 1u);
    }

    // carol's rows and nodes, whatever was done to alice's and bob's.
    void ExpectCarolUnchanged()
    {
        EXPECT_EQ(SubtreeRows(w.carolRoot), carolRows);
        ASSERT_NE(At("Default/staff/carol"), nullptr);
        EXPECT_EQ(Level(Model(), *At("Default/staff/carol")), "carol:u:8:+:1|mine:f:1:+:0");
    }
    std::int32_t ParentOf(std::int32_t id) { return std::stoi(Columns(id)["Parent"]); }
    bool Pastable() { return Tree().IsEnabled(C::Paste); }
    void Run(const std::string& select, int command)
    {
        Select(select);
        ASSERT_EQ(Tree().SelectedNode(), At(select)) << select;
        Tree().OnCommand(command);
    }
    QPoint On(const std::string& path) { return Tree().visualRect(IndexAt(path)).center(); }
    // A drag record of the node, as the tree's drag puts it into its data.
    std::unique_ptr<QMimeData> Dragged(const std::string& path)
    {
        auto data = std::make_unique<QMimeData>();
        const CDirTreeNode* node = At(path);
        data->setData(kTreeDragFormat, EncodeDragRecord({node->kind, node->id, node->handle}));
        return data;
    }
    // A drag entering the tree at the node, as the platform's drag loop sends it first; the
    // application then sends the moves and the drop to whoever accepted it.
    bool Enter(const QMimeData& data, const std::string& at)
    {
        QDragEnterEvent enter(On(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(Tree().viewport(), &enter);
        return enter.isAccepted();
    }
    // The drop handler; true when it took the drop.
    bool Drop(const QMimeData& data, const std::string& on)
    {
        if (!Enter(data, on))
            return false;
        QDropEvent drop(On(on), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(Tree().viewport(), &drop);
        return drop.isAccepted();
    }

    std::int32_t mine = 0;
    std::vector<std::string> carolRows;
};

TEST_P(TreeMoving, CutCopyAndPasteMoveAndLinkWithTheNodesInStep)
{
    const long rows = FileRowCount();
    EXPECT_FALSE(Pastable());
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/pub")), "pub:f:0:+:1|sub:f:1:+:0");

    // Copy (Ctrl+C) and Paste (Shift+Insert) links, without a question; the link's own sheet shows.
    Select("Default/staff/alice/pub");
    QTest::keyClick(&Tree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Pastable());
    Select("Default/staff/alice/docs");
    sheets.entrySteps.push_back([](EntrySheetValues&) {});
    QTest::keyClick(&Tree(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(op.asked.empty());
    ASSERT_EQ(sheets.entryShown.size(), 1u);
    EXPECT_EQ(sheets.entryShown[0].type, EntryType::Link);
    EXPECT_EQ(sheets.entryShown[0].name, "pub");
    const std::int32_t link = RowIdByName(w.docs, "pub");
    ASSERT_NE(link, 0);
    EXPECT_EQ(ColumnsThatDiffer(w.docs, link),
              (std::map<std::string, std::string>{
                  {"Link", std::to_string(w.pub)}, {"Name", "pub"}, {"Parent", std::to_string(w.docs)}, {"Path", ""}}));
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/docs")), "docs:f:1:+:1|pub:l:11:+:0");
    EXPECT_FALSE(Pastable()) << "a record is pasted once";
    ExpectCarolUnchanged();

    // The second Paste finds nothing.
    Run("Default/staff/alice/docs", C::Paste);
    EXPECT_EQ(sheets.entryShown.size(), 1u);
    EXPECT_EQ(FileRowCount(), rows + 1);

    struct Step {
        const char* what;
        const char* copyOrCut;  // the node put on the clipboard
        bool cut;
        const char* pasteOn;
        std::vector<std::string> told;
        bool sheet;  // a link's sheet showed (and was cancelled)
    } steps[] = {
        {"onto the copied directory itself", "Default/staff/alice/pub", false, "Default/staff/alice/pub", {}, false},
        {"a copy onto the directory that holds it",
         "Default/staff/alice/pub/sub",
         false,
         "Default/staff/alice/pub",
         {"Entry already exists."},
         true},
        {"a cut onto the directory that holds it",
         "Default/staff/alice/pub/sub",
         true,
         "Default/staff/alice/pub",
         {},
         false},
        {"a move into its own subtree", "Default/staff/alice/pub", true, "Default/staff/alice/pub/sub", {}, false},
        {"a move into its own subtree shown below a link",
         "Default/staff/alice/pub",
         true,
         "Default/staff/bob/toPub/sub",
         {},
         false},
        {"a move onto a name the target holds",
         "Default/staff/alice/pub",
         true,
         "Default/staff/alice/docs",
         {"Entry already exists."},
         false},
        {"a cut user", "Default/staff/alice", true, "Default/staff/alice/docs", {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        sheets.entryShown.clear();
        op.told.clear();
        Run(s.copyOrCut, s.cut ? C::Cut : C::Copy);
        ASSERT_TRUE(Pastable());
        sheets.entrySteps.push_back([](EntrySheetValues&) {});
        Run(s.pasteOn, C::Paste);
        sheets.entrySteps.clear();
        EXPECT_EQ(op.told, s.told);
        EXPECT_EQ(sheets.entryShown.size(), s.sheet ? 1u : 0u);
        EXPECT_FALSE(Pastable());
        EXPECT_EQ(FileRowCount(), rows + 1);
        EXPECT_EQ(ParentOf(w.pub), w.aliceRoot);
        EXPECT_EQ(ParentOf(w.sub), w.pub);
        EXPECT_EQ(Level(Model(), *At("Default/staff/alice")), "alice:u:8:+:2|pub:f:0:+:1|docs:f:1:+:1");
        ExpectCarolUnchanged();
    }
    EXPECT_EQ(At("Default/staff/alice")->kind, NodeKind::User) << "the cut user stays where it was";

    // Cut and Paste moves: only Parent changes, and every node of the directory goes, the one
    // shown below bob's link included.
    const std::map<std::string, std::string> before = Columns(w.sub);
    Run("Default/staff/alice/pub/sub", C::Cut);
    Run("Default/staff/alice/docs", C::Paste);
    EXPECT_TRUE(op.asked.empty());
    std::map<std::string, std::string> after = Columns(w.sub);
    EXPECT_EQ(after["Parent"], std::to_string(w.docs));
    after["Parent"] = before.at("Parent");
    EXPECT_EQ(after, before);
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/pub")), "pub:f:1:-:0");
    EXPECT_EQ(Level(Model(), *At("Default/staff/bob/toPub")), "toPub:l:11:-:0");
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/docs")), "docs:f:1:+:2|pub:l:11:+:0|sub:f:1:+:0");
    EXPECT_EQ(Tree().SelectedNode(), At("Default/staff/alice/docs"));
    ExpectCarolUnchanged();

    // A record whose node has gone (its parent reloaded) does nothing and is emptied.
    Run("Default/staff/alice/docs/sub", C::Copy);
    Model().Discard(*At("Default/staff/alice/docs"));
    Run("Default/staff/alice/pub", C::Paste);
    EXPECT_FALSE(Pastable());
    EXPECT_EQ(FileRowCount(), rows + 1);

    // Closing the window takes its record along: a new window's nodes are not named by it.
    Run("Default/staff/alice/pub", C::Copy);
    EXPECT_TRUE(Pastable());
    frame.reset();
    const QMimeData* left = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || !left->hasFormat(kTreeClipFormat));
}

TEST_P(TreeMoving, DropsAreHandledOnceTheDropHandlerHasReturned)
{
    const long rows = FileRowCount();
    struct Over {
        const char* what;
        const char* dragged;  // a node; null: a URI list of a real folder
        const char* over;
        bool accepted;
        Qt::DropAction action;
    } overs[] = {
        {"a user over a group", "Default/staff/bob", "Default/empty", true, Qt::MoveAction},
        {"a user over another domain's group", "Default/staff/bob", "harbour/crew", true, Qt::MoveAction},
        {"a user over a directory", "Default/staff/bob", "Default/staff/alice/docs", false, Qt::IgnoreAction},
        {"a directory over a directory", "Default/staff/alice/pub", "Default/staff/alice/docs", true, Qt::MoveAction},
        {"a directory over a user", "Default/staff/alice/pub", "Default/staff/bob", true, Qt::MoveAction},
        {"a directory over a group", "Default/staff/alice/pub", "Default/staff", false, Qt::IgnoreAction},
        {"a directory over a link", "Default/staff/alice/pub", "Default/staff/bob/toPub", false, Qt::IgnoreAction},
        {"a directory over a domain", "Default/staff/alice/pub", "Default", false, Qt::IgnoreAction},
        {"folders over a directory: linked to, never moved", nullptr, "Default/staff/alice/docs", true, Qt::LinkAction},
        {"folders over a user", nullptr, "Default/staff/bob", true, Qt::LinkAction},
        {"folders over a group", nullptr, "Default/staff", false, Qt::IgnoreAction},
    };
    QMimeData folders;
    folders.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Folder("extra1")))});
    for (const Over& o : overs) {
        SCOPED_TRACE(o.what);
        std::unique_ptr<QMimeData> node = o.dragged ? Dragged(o.dragged) : nullptr;
        const QMimeData& data = node ? *node : folders;
        ASSERT_TRUE(Enter(data, o.over));
        QDragMoveEvent move(On(o.over), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        move.ignore();
        QCoreApplication::sendEvent(Tree().viewport(), &move);
        EXPECT_EQ(move.isAccepted(), o.accepted);
        if (o.accepted) {
            EXPECT_EQ(move.dropAction(), o.action);
        }
    }
    QMimeData text;
    text.setText("pub");
    EXPECT_FALSE(Drop(text, "Default/staff/alice/docs"));

    // A directory onto a directory: the question comes after the handler has returned.
    struct Answer {
        OperatorAnswer answer;
        const char* dragged;
        std::int32_t moved;  // the entry whose Parent becomes docs; 0: none
        const char* docsLevel;
    } answers[] = {
        {OperatorAnswer::Cancel, "Default/staff/alice/pub", 0, "docs:f:1:-:0"},
        {OperatorAnswer::Yes, "Default/staff/alice/pub", 0, "docs:f:1:+:1|pub:l:11:+:0"},
        {OperatorAnswer::No, "Default/staff/alice/pub/sub", w.sub, "docs:f:1:+:2|pub:l:11:+:0|sub:f:1:+:0"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.dragged);
        op.asked.clear();
        op.answers = {a.answer};
        sheets.entrySteps.push_back([](EntrySheetValues&) {});
        const std::size_t sheetsShown = sheets.entryShown.size();
        ASSERT_TRUE(Drop(*Dragged(a.dragged), "Default/staff/alice/docs"));
        EXPECT_TRUE(op.asked.empty()) << "no dialog inside the drag loop";
        EXPECT_EQ(sheets.entryShown.size(), sheetsShown);
        QCoreApplication::processEvents();
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].text, "Create a link?");
        EXPECT_EQ(op.asked[0].buttons, OperatorButtons::YesNoCancel);
        sheets.entrySteps.clear();
        if (a.moved) {
            EXPECT_EQ(ParentOf(a.moved), w.docs);
        }
        EXPECT_EQ(Level(Model(), *At("Default/staff/alice/docs")), a.docsLevel);
        ExpectCarolUnchanged();
    }
    EXPECT_EQ(ParentOf(w.pub), w.aliceRoot);
    EXPECT_EQ(FileRowCount(), rows + 1);
    // Onto the directory that holds it, or onto its own user node: nothing, not even the question.
    op.asked.clear();
    for (const char* on : {"Default/staff/alice/docs", "Default/staff/alice"}) {
        ASSERT_TRUE(Drop(*Dragged(on == std::string("Default/staff/alice") ? "Default/staff/alice/pub"
                                                                           : "Default/staff/alice/docs/sub"),
                         on));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(op.asked.empty());

    // A user onto a group of another domain is refused; onto one of its own it moves.
    op.told.clear();
    ASSERT_TRUE(Drop(*Dragged("Default/staff/bob"), "harbour/crew"));
    EXPECT_TRUE(op.told.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(op.told, std::vector<std::string>{"Users may not be moved between domains."});
    EXPECT_NE(At("Default/staff/bob"), nullptr);
    ASSERT_TRUE(Drop(*Dragged("Default/staff/bob"), "Default/empty"));
    QCoreApplication::processEvents();
    EXPECT_EQ(At("Default/staff/bob"), nullptr);
    EXPECT_EQ(Level(Model(), *At("Default/empty")), "empty:g:5:+:1|bob:u:9:+:0");
    CDBUser bob;
    bob.m_strFilter = SqlFormat("id=%d", w.bob);
    bob.Open();
    EXPECT_EQ(bob.m_Group.Value(), w.empty);
    EXPECT_EQ(bob.m_RootDirectory.Value(), w.bobRoot);
    EXPECT_EQ(ParentOf(w.toPub), w.bobRoot) << "the user's entries stay as they were";

    // Folders from the desktop: each gets its own sheet after the handler has returned; a file
    // among them is refused by the checks.
    op.told.clear();
    const std::size_t shown = sheets.entryShown.size();
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Folder("extra1"))),
                     QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/pub/a.txt")),
                     QUrl::fromLocalFile(QString::fromStdString(folder.Folder("extra2"))), QUrl::fromLocalFile("/")});
    for (int i = 0; i < 3; ++i)
        sheets.entrySteps.push_back([](EntrySheetValues&) {});
    Select("Default/staff/alice/pub");
    ASSERT_TRUE(Drop(dropped, "Default/staff/alice/docs"));
    EXPECT_EQ(Tree().SelectedNode(), At("Default/staff/alice/docs")) << "the target is selected at the drop";
    EXPECT_EQ(sheets.entryShown.size(), shown);
    QCoreApplication::processEvents();
    ASSERT_EQ(sheets.entryShown.size(), shown + 4);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"extra1", folder.Path() + "/extra1"},
        {"a.txt", folder.Path() + "/pub/a.txt"},
        {"extra2", folder.Path() + "/extra2"},
        {"Root", "/"},  // its sheet was cancelled
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sheets.entryShown[shown + i].name, expected[i].first);
        EXPECT_EQ(sheets.entryShown[shown + i].path, expected[i].second);
    }
    EXPECT_EQ(op.told, std::vector<std::string>{"The path does not refer to a directory."});
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/docs")),
              "docs:f:1:+:4|pub:l:11:+:0|sub:f:1:+:0|extra1:f:1:+:0|extra2:f:1:+:0");
    EXPECT_EQ(Columns(RowIdByName(w.docs, "extra2"))["Path"], folder.Path() + "/extra2");
    EXPECT_EQ(FileRowCount(), rows + 3);
    ExpectCarolUnchanged();
}

// The platform's own drag loop, as the user drives it with the mouse: offscreen has none, so
// the test runs itself again under a private X server. A drop onto the tree from its own drag
// arrives while QDrag::exec is still on the stack; the question must wait until it returned.
TEST_P(TreeMoving, TheQuestionWaitsUntilTheRealDragLoopHasReturned)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const std::optional<int> status = RunCurrentTestUnderX11("drag-on-x11", 60);
        if (!status)
            GTEST_SKIP() << "no Xvfb to start";
        EXPECT_EQ(*status, 0) << "the run under X11 failed";
        return;
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QWindow* window = frame->windowHandle();
    const auto on = [&](const std::string& path) { return Tree().viewport()->mapTo(frame.get(), On(path)); };
    const QPoint from = on("Default/staff/alice/pub"), to = on("Default/staff/alice/docs");
    op.answers = {OperatorAnswer::No};
    bool released = false;
    std::size_t askedInLoop = 99;
    // Runs inside the drag loop: over docs, let go, and let every posted event through.
    QTimer::singleShot(300, [&] {
        QTest::mouseMove(window, to);
        QTest::mouseMove(window, to + QPoint(2, 1));
        QTimer::singleShot(100, [&] {
            QTest::mouseRelease(window, Qt::LeftButton, {}, to + QPoint(2, 1));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            askedInLoop = op.asked.size();
            released = true;
        });
    });
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Far enough to start the drag, whose loop returns only once the button is let go.
    QTest::mouseMove(window, from + QPoint(0, 20));
    QTest::mouseMove(window, from + QPoint(0, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 5000)) << "the drag loop never ran";
    EXPECT_EQ(askedInLoop, 0u) << "a question inside the drag loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !op.asked.empty(); }, 2000));
    EXPECT_EQ(op.asked[0].text, "Create a link?");
    EXPECT_EQ(ParentOf(w.pub), w.docs) << "No moves";
    EXPECT_EQ(Level(Model(), *At("Default/staff/alice/docs")), "docs:f:1:+:1|pub:f:1:+:0");
    ExpectCarolUnchanged();
}

// The procedures as a command line calls them, on entries rather than nodes: what the tree
// never offers is refused without a write.
TEST_P(TreeMoving, TheProceduresRefuseTargetsAndSourcesNoNodeOffers)
{
    CEntryMoving moving(op, sheets);
    CEntryAdding adding(op, sheets);
    const long rows = FileRowCount();
    struct Case {
        const char* what;
        std::int32_t target, source;
        MoveOrLink how;
    } cases[] = {
        {"into a file", w.aTxt, w.docs, MoveOrLink::Move},
        {"into a link row", w.toPub, w.docs, MoveOrLink::Move},
        {"a link into a file", w.aTxt, w.docs, MoveOrLink::Link},
        {"a user's root", w.docs, w.carolRoot, MoveOrLink::Move},
        {"into a directory that is gone", 999999, w.docs, MoveOrLink::Move},
        {"a source that is gone", w.docs, 999999, MoveOrLink::Link},
        {"onto itself", w.docs, w.docs, MoveOrLink::Link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheets.entrySteps.push_back([](EntrySheetValues&) {});
        EXPECT_EQ(moving.MoveOrLinkEntry(c.target, c.source, c.how).done, MoveOrLinkOutcome::Done::Nothing);
        sheets.entrySteps.clear();
    }
    EXPECT_TRUE(sheets.entryShown.empty());
    EXPECT_EQ(adding.AddEntry(w.aTxt, "x", folder.Path() + "/x", 0, 0), 0);
    EXPECT_EQ(adding.AddEntry(w.toPub, "x", folder.Path() + "/x", 0, 0), 0);
    EXPECT_TRUE(sheets.entryShown.empty()) << "no sheet for a parent that is no directory";
    EXPECT_EQ(FileRowCount(), rows);
    EXPECT_EQ(ParentOf(w.docs), w.aliceRoot);
    EXPECT_EQ(ParentOf(w.carolRoot), 0);

    // A link, then a move onto the name the link took.
    sheets.entrySteps.push_back([](EntrySheetValues&) {});
    const MoveOrLinkOutcome linked = moving.MoveOrLinkEntry(w.docs, w.sub, MoveOrLink::Link);
    EXPECT_EQ(linked.done, MoveOrLinkOutcome::Done::Linked);
    EXPECT_EQ(linked.name, "sub");
    EXPECT_TRUE(linked.isLink);
    EXPECT_EQ(Columns(linked.entryId)["Link"], std::to_string(w.sub));
    EXPECT_EQ(moving.MoveOrLinkEntry(w.docs, w.sub, MoveOrLink::Move).done, MoveOrLinkOutcome::Done::Nothing);
    EXPECT_EQ(op.told, std::vector<std::string>{"Entry already exists."});
    EXPECT_EQ(ParentOf(w.sub), w.pub);
    const MoveOrLinkOutcome moved = moving.MoveOrLinkEntry(w.docs, w.pub, MoveOrLink::Move);
    EXPECT_EQ(moved.done, MoveOrLinkOutcome::Done::Moved);
    EXPECT_EQ(moved.entryId, w.pub);
    EXPECT_FALSE(moved.isLink);
    EXPECT_EQ(ParentOf(w.pub), w.docs);
    EXPECT_FALSE(moving.MoveUserToGroup(w.bob, w.crew));
    EXPECT_EQ(op.told.back(), "Users may not be moved between domains.");
    EXPECT_TRUE(moving.MoveUserToGroup(w.bob, w.empty));
    ExpectCarolUnchanged();
}

INSTANTIATE_ON_BOTH_ENGINES(TreeMoving);

}  // namespace
