// The "Directories" window in the real main window, on both engines: View → Domains, the
// menus the active child brings and where their commands go, Add Domain, Add User and Add
// Group from the main menu with the real dialogs, and the reports kept to the selected node.
#include "tests/app/FrameFixture.h"
#include "tests/tree/DirWorld.h"

#include "accounts/GroupListView.h"
#include "accounts/GroupSettings.h"
#include "accounts/UserListView.h"
#include "accounts/UserSettings.h"
#include "admin/MainFrameUi.h"
#include "admin/MenuCommands.h"
#include "db/TableRecords.h"
#include "platform/ServiceControl.h"
#include "tree/DirFrame.h"
#include "tree/DirTree.h"
#include "tree/DomainPages.h"
#include "tree/DomainSheet.h"
#include "tree/FilePages.h"
#include "tree/FileProp.h"
#include "tree/PickDialog.h"
#include "upkeep/ReportCommands.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

namespace {

// Runs the bare SQL condition in `filter` against R's table and returns how many records match, so
// a test can check the database itself, not only what a window shows. An expected 0 proves that a
// deletion reached the table.
template <class R>
long CountRecords(const std::string& filter)
{
    R r;
    r.m_strFilter = filter;
    r.Open();
    return r.GetRecordCount();
}

// Writes one log entry straight to the table, stamped with the current time in seconds, so the log
// report has something to print although no client ever connects.
void AddLogRow(std::int32_t user, const std::string& ip, int action)
{
    CDBLog row;
    row.Open();
    row.AddNew();
    row.m_UserID = user;
    row.m_IP = ip;
    row.m_ActionID = action;
    row.m_TimeStamp = static_cast<std::int64_t>(std::time(nullptr));
    row.m_FileID = 0;
    row.m_More = "";
    row.m_OtherUserID = 0;
    row.Update();
}

class DirectoriesFrame : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        store = std::make_unique<CSettingsStore>(folder.Path() + "/Borvane.ini");
        store->WriteInt("Settings", "Port", FreePort());
        SetSettingsStore(store.get());
        SetOperator(&op);
        w = BuildDirWorld(folder);
        // Built last, so the settings with the free port, the operator and the records are already
        // in place when the window is constructed.
        frame = std::make_unique<CMainFrame>(run);
    }
    void TearDown() override
    {
        // The frame goes first and the message threads are waited for next; only then are the
        // global operator and settings pointers cleared, because until that point something may
        // still use them.
        frame.reset();
        CMessageThread::WaitForAll();
        SetOperator(nullptr);
        SetSettingsStore(nullptr);
        EngineTest::TearDown();
    }

    CDirFrame* OpenDirectories()
    {
        frame->OnCommand(Command::Domains);
        return frame->DirectoriesView();
    }
    CDirTreeNode* At(const std::string& path)
    {
        CDirTreeNode* node = &frame->DirectoriesView()->Tree()->Model().Root();
        std::stringstream parts(path);
        std::string label;
        while (node && std::getline(parts, label, '/')) {
            CDirTreeNode* next = nullptr;
            for (auto& child : node->children)
                if (child->label == label)
                    next = child.get();
            node = next;
        }
        return node;
    }
    void Expand(const std::string& path)
    {
        CDirTree* tree = frame->DirectoriesView()->Tree();
        tree->expand(tree->Model().IndexOf(At(path)));
    }
    void Select(const std::string& path) { frame->DirectoriesView()->Tree()->Select(At(path)); }
    QStringList ShownMenus()
    {
        QStringList titles;
        for (QAction* a : frame->menuBar()->actions())
            if (a->menu() && a->isVisible())
                titles << a->text();
        return titles;
    }
    void Activate(QWidget* child)
    {
        frame->Mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    }
    QStringList Labels(const std::string& path)
    {
        QStringList out;
        for (auto& child : At(path)->children)
            out << QString::fromStdString(child->label);
        return out;
    }

    CTempFolder folder;
    std::unique_ptr<CSettingsStore> store;
    ScriptedOperator op;
    CServiceRun run{false, "BORVANE"};
    DirWorld w;
    // Declared last and therefore destroyed first, before `run`, which it was constructed with,
    // even if TearDown did not get to reset it.
    std::unique_ptr<CMainFrame> frame;
};

// Waits until the closed Directories window is really destroyed. Deferred deletions are sent by
// hand, because Qt holds them back until control returns to the event loop level they were posted
// from, and a test body never returns there.
bool Gone(CMainFrame& frame)
{
    return PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.DirectoriesView() == nullptr;
    });
}

// Answers the modal windows as they open, each with the first step that takes it.
class CModalScript {
public:
    using Step = std::function<bool(QWidget* modal)>;  // true: taken
    // Create the script before triggering the command: a modal dialog blocks the trigger call in
    // its own event loop, and this timer, firing inside that loop, is what answers it. A modal
    // window that no step takes stays open, and the trigger does not return.
    explicit CModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || m_next >= m_steps.size())
                return;
            // A step that returns false is tried again at the next tick, so it can wait for its
            // window to appear or to fill. Steps are taken strictly in order.
            if (m_steps[m_next](modal))
                ++m_next;
        });
        m_timer.start();
    }
    // Compared with the number of steps after the trigger, to prove that each expected window did
    // open.
    std::size_t Taken() const { return m_next; }

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;  // ends with the script, so it never outlives what it touches
};

CModalScript::Step DomainSheet(const QString& name)
{
    return [name](QWidget* modal) {
        auto* sheet = qobject_cast<CDomainSheet*>(modal);
        if (!sheet)
            return false;
        sheet->General()->findChild<QLineEdit*>("Name")->setText(name);
        sheet->Buttons()->button(QDialogButtonBox::Ok)->click();
        return true;
    };
}

// The title must match as well as the type, so a picker opened for another question is left alone.
// A missing row also returns false, and the script then tries again at the next tick.
CModalScript::Step PickRow(const QString& title, const QString& text)
{
    return [=](QWidget* modal) {
        auto* picker = qobject_cast<CPickDialog*>(modal);
        if (!picker || picker->windowTitle() != title)
            return false;
        const QList<QTreeWidgetItem*> rows = picker->List()->findItems(text, Qt::MatchExactly, 0);
        if (rows.isEmpty())
            return false;
        picker->List()->setCurrentItem(rows.front());
        picker->accept();
        return true;
    };
}

// Fills in the login and accepts the sheet. The field is found by its object name, so renaming
// "login" in the dialog breaks this step.
CModalScript::Step UserSheet(const QString& login)
{
    return [=](QWidget* modal) {
        auto* sheet = qobject_cast<CUserSettingsDialog*>(modal);
        if (!sheet)
            return false;
        sheet->findChild<QLineEdit*>("login")->setText(login);
        sheet->accept();
        return true;
    };
}

// Serves both for creating a group and for renaming one, since the same sheet opens for Add Group
// and for Properties.
CModalScript::Step GroupSheet(const QString& name)
{
    return [=](QWidget* modal) {
        auto* sheet = qobject_cast<CGroupSettingsDialog*>(modal);
        if (!sheet)
            return false;
        sheet->findChild<QLineEdit*>("name")->setText(name);
        sheet->accept();
        return true;
    };
}

// The file property sheet: name and path typed in when given, then OK.
CModalScript::Step EntrySheet(const QString& name = {}, const QString& path = {})
{
    return [=](QWidget* modal) {
        auto* sheet = qobject_cast<CFileProp*>(modal);
        if (!sheet)
            return false;
        if (!name.isEmpty())
            sheet->General()->findChild<QLineEdit*>("Name")->setText(name);
        if (!path.isEmpty())
            sheet->General()->findChild<QLineEdit*>("Path")->setText(path);
        sheet->Buttons()->button(QDialogButtonBox::Ok)->click();
        return true;
    };
}

TEST_P(DirectoriesFrame, TheTreesEditCommandsFollowItsSelectionAndTheClipboard)
{
    frame->show();
    const int ids[] = {Command::AddDirectory, Command::AddSharedDirectory, Command::Cut, Command::Copy, Command::Paste};
    const auto enabled = [&] {
        std::string states;
        for (int id : ids)
            states += frame->Ui()->Action(id)->isEnabled() ? '1' : '0';
        return states;
    };
    EXPECT_EQ(enabled(), "00000") << "no directory window";
    ASSERT_NE(OpenDirectories(), nullptr);
    for (const char* path : {"Default", "Default/staff", "Default/staff/alice", "Default/staff/alice/docs"})
        Expand(path);
    Select("Default/staff/alice/docs");
    EXPECT_EQ(enabled(), "11110");
    Select("Default/staff");
    EXPECT_EQ(enabled(), "11000");
    Select("Default/staff/alice");
    EXPECT_EQ(enabled(), "11100");
    Select("Default/staff/alice/pub");
    frame->Ui()->Action(Command::Copy)->trigger();
    EXPECT_EQ(enabled(), "11111");
    // Another child active: none of them; back in the tree, as it allows.
    frame->OnCommand(Command::Users);
    EXPECT_EQ(enabled(), "00000");
    Activate(frame->DirectoriesView());
    EXPECT_EQ(enabled(), "11111");

    // Paste links pub into docs through the real sheet, and is spent.
    Select("Default/staff/alice/docs");
    {
        CModalScript script({EntrySheet()});
        frame->Ui()->Action(Command::Paste)->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    EXPECT_EQ(CountRecords<CDBFile>(SqlFormat("parent=%d and link=%d and name='pub'", w.docs, w.pub)), 1);
    EXPECT_EQ(Labels("Default/staff/alice/docs"), QStringList{"pub"});
    EXPECT_EQ(enabled(), "11110");

    // Add Directory from the Domain menu, below alice, on a folder that is there.
    Select("Default/staff/alice");
    {
        CModalScript script({EntrySheet("inbox", QString::fromStdString(folder.Folder("inbox")))});
        frame->Ui()->Action(Command::AddDirectory)->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    EXPECT_EQ(CountRecords<CDBFile>(SqlFormat("parent=%d and name='inbox'", w.aliceRoot)), 1);
    EXPECT_EQ(Labels("Default/staff/alice"), (QStringList{"pub", "docs", "inbox"}));
    EXPECT_TRUE(op.told.empty()) << (op.told.empty() ? std::string() : op.told.front());
}

TEST_P(DirectoriesFrame, ViewDomainsOpensOneWindowThatBringsItsMenus)
{
    store->WriteInt("Position", "VSplit", 180);
    frame->resize(900, 600);
    frame->show();
    QAction* toggle = frame->Ui()->Action(Command::Domains);
    EXPECT_FALSE(toggle->isChecked());
    CDirFrame* dirs = OpenDirectories();
    ASSERT_NE(dirs, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(dirs->windowTitle(), "Directories");
    EXPECT_FALSE(dirs->parentWidget()->windowIcon().isNull());
    EXPECT_EQ(frame->ActiveChild(), ChildKind::Directories);
    EXPECT_EQ(ShownMenus(),
              (QStringList{"&System", "&Reports", "&Edit", "&Add", "&Domain", "&File", "&View", "&Window", "&Help"}));
    ASSERT_TRUE(PumpUntil([&] { return dirs->Splitter()->sizes().value(0) == 180; }));

    // Another child active: its menus instead; back again: these.
    frame->OnCommand(Command::Users);
    EXPECT_EQ(frame->ActiveChild(), ChildKind::Users);
    EXPECT_EQ(ShownMenus(),
              (QStringList{"&System", "&Reports", "&Edit", "&Add", "&Users", "&View", "&Window", "&Help"}));
    Activate(dirs);
    EXPECT_EQ(frame->ActiveChild(), ChildKind::Directories);
    EXPECT_TRUE(ShownMenus().contains("&Domain"));
    frame->OnCommand(Command::Users);  // closes the Users window

    // The File menu's marks show the list's order when it opens.
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");
    Select("Default/staff/alice/pub");
    frame->OnCommand(Command::BySize);
    frame->OnCommand(Command::Reverse);
    emit frame->Ui()->Menu(MenuId::File)->aboutToShow();
    EXPECT_TRUE(frame->Ui()->Action(Command::BySize)->isChecked());
    EXPECT_TRUE(frame->Ui()->Action(Command::Reverse)->isChecked());
    EXPECT_FALSE(frame->Ui()->Action(Command::ByName)->isChecked());

    // Choosing it again closes it; the tree pane's width goes back to the settings.
    dirs->Splitter()->setSizes({210, 500});
    frame->OnCommand(Command::Domains);
    ASSERT_TRUE(Gone(*frame));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(store->GetInt("Position", "VSplit", 0), 210);
    EXPECT_EQ(ShownMenus(), (QStringList{"&System", "&Reports", "&Add", "&View", "&Window", "&Help"}));
    // Opened again, it is built afresh.
    ASSERT_NE(OpenDirectories(), nullptr);
    EXPECT_TRUE(At("Default")->children.empty());
}

TEST_P(DirectoriesFrame, TheChildMenusCommandsReachTheActiveWindow)
{
    frame->show();
    // Users window: Edit → Delete deletes the selected account.
    frame->OnCommand(Command::Users);
    CUserListView* users = frame->UsersView();
    ASSERT_NE(users, nullptr);
    const QList<QTreeWidgetItem*> carol = users->List()->findItems("carol", Qt::MatchExactly, 0);
    ASSERT_EQ(carol.size(), 1);
    users->List()->setCurrentItem(carol.front());
    // Answers the question the deletion asks. With no answer queued, the scripted operator would
    // return the question's default.
    op.answers = {OperatorAnswer::Yes};
    frame->Ui()->Action(Command::Delete)->trigger();
    EXPECT_EQ(GetUserLogin(w.carol), "<Unknown>");
    EXPECT_TRUE(users->List()->findItems("carol", Qt::MatchExactly, 0).isEmpty());

    // Groups window: the Groups menu's Properties opens the sheet on the selected group.
    frame->OnCommand(Command::Groups);
    CGroupListView* groups = frame->GroupsView();
    ASSERT_NE(groups, nullptr);
    groups->List()->setCurrentItem(groups->List()->findItems("staff", Qt::MatchExactly, 0).front());
    {
        // The inner scope ends the script, and with it the timer, before the test goes on to the
        // next window.
        CModalScript script({GroupSheet("team")});
        for (QAction* a : frame->Ui()->Menu(MenuId::Groups)->actions())
            if (a->text() == "&Properties...")
                a->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    EXPECT_EQ(GetGroupName(w.staff), "team");

    // Directories window: Edit → Delete goes to the tree, which has the focus.
    CDirFrame* dirs = OpenDirectories();
    ASSERT_NE(dirs, nullptr);
    Select("harbour");
    op.answers = {OperatorAnswer::Yes};
    frame->Ui()->Action(Command::Delete)->trigger();
    EXPECT_EQ(At("harbour"), nullptr);
    // The node being gone from the tree is not enough; the domain's record must have left the
    // table too.
    EXPECT_EQ(CountRecords<CDBHome>(SqlFormat("id=%d", w.harbour)), 0);
    // Nothing it does not know reaches it: the Connections window takes no Delete.
    frame->OnCommand(Command::Connections);
    // The deletions above left their questions in the list. Once it is cleared, an empty list
    // means that this Delete asked nothing.
    op.asked.clear();
    frame->Ui()->Action(Command::Delete)->trigger();
    EXPECT_TRUE(op.asked.empty());
}

TEST_P(DirectoriesFrame, AddDomainRunsWhetherOrNotTheWindowIsOpen)
{
    {
        // First round with the Directories window closed; the second round below runs with it
        // open.
        CModalScript script({DomainSheet("Quay")});
        frame->Ui()->Action(Command::AddDomain)->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    std::int32_t quay = 0;
    {
        // The id of the new domain is read back by its name. The assertion comes before m_ID, as
        // there is no record to read from when the filter matches nothing.
        CDBHome home;
        home.m_strFilter = "name='Quay'";
        home.Open();
        ASSERT_FALSE(home.IsEOF());
        quay = home.m_ID.Value();
    }
    // A new domain must bring its own system group and system user; an id of 0 would mean that
    // there is none.
    EXPECT_NE(GetSystemGroupId(quay), 0);
    EXPECT_NE(GetSystemUserId(quay), 0);

    ASSERT_NE(OpenDirectories(), nullptr);
    // Default, harbour and the Quay added above: a domain created while the window was closed
    // shows up when it opens.
    EXPECT_EQ(frame->DirectoriesView()->Tree()->Model().Root().children.size(), 3u);
    {
        CModalScript script({DomainSheet("Jetty")});
        frame->Ui()->Action(Command::AddDomain)->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    CDirTreeNode* jetty = At("Jetty");
    ASSERT_NE(jetty, nullptr);
    // The new node is appended after the existing domains, not sorted in among them.
    EXPECT_EQ(jetty, frame->DirectoriesView()->Tree()->Model().Root().children.back().get());
    EXPECT_EQ(jetty->kind, NodeKind::Domain);
    EXPECT_NE(GetAnonymousUserId(jetty->id), 0);
}

TEST_P(DirectoriesFrame, UsersAndGroupsAddedFromTheMainMenuAppearUnderTheirNodes)
{
    ASSERT_NE(OpenDirectories(), nullptr);
    Expand("Default");
    Expand("Default/staff");
    // With another window active the Add menu asks for the domain (the first) and the group.
    frame->OnCommand(Command::Console);
    {
        // Two steps suffice, the group picker and then the user sheet; no window for the domain
        // has to be answered.
        CModalScript script({PickRow("Select Group", "staff"), UserSheet("erin")});
        frame->Ui()->Action(Command::AddUser)->trigger();
        EXPECT_EQ(script.Taken(), 2u);
    }
    // "erin" comes after the directory "Projects" and not beside the other users: an expanded node
    // gets its new child at the end.
    EXPECT_EQ(Labels("Default/staff"), (QStringList{"alice", "bob", "carol", "Projects", "erin"}));
    {
        CModalScript script({GroupSheet("visitors")});
        frame->Ui()->Action(Command::AddGroup)->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    EXPECT_EQ(Labels("Default"), (QStringList{"empty", "staff", "system", "visitors"}));

    // With the Directories window active, Ctrl+G is the tree's: the selected domain's group.
    Activate(frame->DirectoriesView());
    Expand("harbour");
    Select("harbour");
    {
        CModalScript script({GroupSheet("dock")});
        frame->Ui()->Action(Command::AddGroup)->trigger();
        EXPECT_EQ(script.Taken(), 1u);
    }
    EXPECT_EQ(Labels("harbour"), (QStringList{"crew", "system", "dock"}));
    // The label alone does not show where the group was stored, so its record is checked to belong
    // to harbour and not to the first domain.
    EXPECT_EQ(GetGroupDomain(At("harbour/dock")->id), w.harbour);
}

// A report shell that answers the options window from the test and keeps what it was shown.
class CScriptedReportShell : public IReportShell {
public:
    explicit CScriptedReportShell(std::vector<ReportOptionsRequest>& shown, ReportOptionsChoice& answer)
        : m_shown(shown), m_answer(answer)
    {}
    std::optional<ReportOptionsChoice> AskOptions(const ReportOptionsRequest& request) override
    {
        m_shown.push_back(request);
        return m_answer;
    }
    bool View(const std::string&) override { return true; }

private:
    std::vector<ReportOptionsRequest>& m_shown;
    ReportOptionsChoice& m_answer;
};

// Binary mode keeps each "\r\n" as written, which the helpers below search for. A file that does
// not exist gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// From the first line that is `first` up to the end of the block: the next line for which
// `ends` holds, included.
std::string Block(const std::string& text, const std::string& first,
                  const std::function<bool(const std::string&)>& ends)
{
    std::size_t at = text.find("\r\n" + first + "\r\n");
    if (at == std::string::npos)
        return {};
    at += 2;
    std::size_t line = at;
    while (line < text.size()) {
        const std::size_t next = text.find("\r\n", line);
        if (next == std::string::npos) {
            line = text.size();
            break;
        }
        const std::string body = text.substr(line, next - line);
        line = next + 2;
        if (line != at + first.size() + 2 && ends(body))
            break;
    }
    return text.substr(at, line - at);
}

// The lines of a tree report's node and everything below it, moved left by its indentation.
std::string TreeBlock(const std::string& text, const std::string& nodeLine)
{
    const std::size_t indent = nodeLine.find_first_not_of(' ');
    const std::string block =
        Block(text, nodeLine, [&](const std::string& l) { return l.empty() || l.find_first_not_of(' ') <= indent; });
    std::string out;
    std::stringstream lines(block);
    std::string l;
    bool first = true;
    while (std::getline(lines, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        // The line that ended the block is not part of it.
        if (!first && (l.empty() || l.find_first_not_of(' ') <= indent))
            break;
        first = false;
        out += l.substr(indent) + "\r\n";
    }
    return out;
}

// Drops a report's heading, everything up to and including the first blank line, so that reports
// with different headings can be compared. The search starts at offset 4 to step over a blank line
// at the very beginning. The report must contain such a blank line.
std::string Body(const std::string& report)
{
    return report.substr(report.find("\r\n\r\n", 4) + 4);
}

TEST_P(DirectoriesFrame, ReportsKeepToTheSelectedNode)
{
    AddLogRow(w.alice, "10.0.0.1", 3);
    AddLogRow(w.dave, "10.0.0.2", 3);
    AddLogRow(w.alice, "10.0.0.1", 4);
    std::vector<ReportOptionsRequest> shown;
    ReportOptionsChoice answer;
    frame->SetReportShell(std::make_unique<CScriptedReportShell>(shown, answer));
    ASSERT_NE(OpenDirectories(), nullptr);
    Expand("Default");
    Expand("Default/staff");
    Expand("Default/staff/alice");

    auto report = [&](int command, const std::string& select, bool selectedOnly) {
        if (select.empty())
            frame->DirectoriesView()->Tree()->selectionModel()->clearSelection();
        else
            Select(select);
        answer = {folder.Path() + "/report.txt", selectedOnly, false};
        std::remove(answer.fileName.c_str());
        frame->OnCommand(command);
        return ReadAll(answer.fileName);
    };
    // Which nodes each report's option is offered for.
    struct Offer {
        int command;
        const char* select;
        bool enabled;
    } offers[] = {
        {Command::UserReport, "Default", true},        {Command::UserReport, "Default/staff/alice", false},
        {Command::FileReport, "Default/staff", false}, {Command::FileReport, "Default/staff/alice/pub", true},
        {Command::TreeReport, "Default/staff", true},  {Command::LogReport, "Default/staff/alice/pub", false},
        {Command::LogReport, "Default/staff", true},   {Command::FileReport, "", false},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(std::to_string(o.command) + " " + o.select);
        shown.clear();
        report(o.command, o.select, false);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].selectionEnabled, o.enabled);
        EXPECT_EQ(shown[0].offerSummaries, o.command == Command::FileReport);
    }

    const auto summary = [](const std::string& l) { return l.rfind("   Files: ", 0) == 0; };
    const auto counts = [](const std::string& l) { return l.find(" files, ") != std::string::npos && l[0] == ' '; };

    // Users: the domain's part of the whole report, without the system summary.
    const std::string users = report(Command::UserReport, "", false);
    EXPECT_EQ(Body(report(Command::UserReport, "harbour", true)), Block(users, "Domain: harbour", summary) + "\r\n");

    // Files: a domain's directories, those directly below a user's root or a directory.
    const std::string files = report(Command::FileReport, "", false);
    EXPECT_EQ(Body(report(Command::FileReport, "harbour", true)), files.substr(files.find("Domain: harbour")));
    const std::string heading = "Domain: Default\r\n==============================\r\n";
    EXPECT_EQ(Body(report(Command::FileReport, "Default/staff/alice/pub", true)),
              heading + Block(files, "sub", counts) + "\r\n");
    const std::string aliceFiles = Body(report(Command::FileReport, "Default/staff/alice", true));
    const std::string pubBlock = Block(files, "pub", counts) + "\r\n",
                      docsBlock = Block(files, "docs", counts) + "\r\n";
    EXPECT_TRUE(aliceFiles == heading + pubBlock + docsBlock || aliceFiles == heading + docsBlock + pubBlock)
        << aliceFiles;
    // The option unchecked: the whole report, whatever is selected.
    EXPECT_EQ(report(Command::FileReport, "Default/staff/alice/pub", false), files);

    // Tree: the node's own lines from the whole report.
    const std::string tree = report(Command::TreeReport, "", false);
    for (const auto& [select, line] :
         std::vector<std::pair<std::string, std::string>>{{"Default/staff", "  G staff"},
                                                          {"Default/staff/alice", "    U alice (alice full name)"},
                                                          {"Default/staff/alice/pub", "      P pub"}}) {
        SCOPED_TRACE(select);
        EXPECT_EQ(Body(report(Command::TreeReport, select, true)), TreeBlock(tree, line));
    }

    // Log: a user's entries, a domain's; a group selected writes the whole log.
    const std::string log = report(Command::LogReport, "", false);
    const std::string harbourLog = log.substr(log.find("Domain: harbour"));
    EXPECT_EQ(Body(report(Command::LogReport, "Default/staff/alice", true)),
              Body(log.substr(0, log.find("Domain: harbour"))));
    EXPECT_EQ(Body(report(Command::LogReport, "harbour", true)), harbourLog);
    EXPECT_EQ(report(Command::LogReport, "Default/staff", true), log);
}

// Runs each TEST_P above once per engine; without this line none of them would be run.
INSTANTIATE_ON_BOTH_ENGINES(DirectoriesFrame);

}  // namespace
