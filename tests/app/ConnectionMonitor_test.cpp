// The Connections view, Kill, Message, Broadcast and the console, on a real main window with
// real client connections on loopback.
#include "admin/CappedText.h"
#include "admin/ConnectionsView.h"
#include "admin/Console.h"
#include "admin/MainFrameUi.h"
#include "admin/SpyFrame.h"
#include "ftp/Messages.h"
#include "platform/MessageTarget.h"
#include "platform/ServiceControl.h"
#include "tests/app/CutTexts.h"
#include "tests/app/FrameFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace {

using ConnectionMonitor = FrameTest;

// Runs a main window with loopback clients and follows each operator command to the replies, rows
// and child windows it causes. Sessions run on threads of their own and reach the window by posted
// messages, so results appear only while events are processed; the tests therefore wait with
// PumpUntil. The host keeps the connection list whether or not a view is open, and an open view
// mirrors it. Questions and text prompts are answered from queues in op, which a test fills before
// giving the command. The last tests drive the view's menu, the text cap and the console without a
// server.
QStringList RowTexts(QTreeWidgetItem* row)
{
    QStringList out;
    for (int i = 0; i < row->columnCount(); ++i)
        out << row->text(i);
    return out;
}

// A view reveals threads for its selection alone, so each row is made current in turn and its
// thread read. The last row stays selected afterwards, and an empty selection throws at at(0).
std::vector<Handle> RowThreads(CConnections& view)
{
    std::vector<Handle> out;
    for (int i = 0; i < view.List()->topLevelItemCount(); ++i) {
        view.List()->setCurrentItem(view.List()->topLevelItem(i));
        out.push_back(view.SelectedThreads().at(0));
    }
    return out;
}

// A closed child goes by deferred deletion, which only a running event loop does by itself.
template <class T>
bool Gone(const T& child)
{
    // child is called again on each pass, so it has to be a lookup such as
    // frame.ConnectionsView(); a stored pointer would never turn null.
    return PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return child() == nullptr;
    });
}

void Select(CConnections& view, int index)
{
    // Making a row current selects it as well, and the selection is what Kill, Message and Spy act
    // on.
    view.List()->setCurrentItem(view.List()->topLevelItem(index));
}

// Sends a command to every client and waits until each has a complete reply.
bool Exchange(std::vector<Client>& clients, const char* command)
{
    for (auto& c : clients) {
        c.in.clear();
        ::send(c.fd, command, std::strlen(command), 0);
    }
    return PumpUntil([&] {
        return std::all_of(clients.begin(), clients.end(), [](Client& c) {
            c.Poll();
            // Complete once its last line is the final one of a 200 reply.
            const std::size_t last = c.in.rfind("\r\n", c.in.size() >= 3 ? c.in.size() - 3 : 0);
            const std::size_t from =
                c.in.size() >= 2 && last != std::string::npos && last + 2 < c.in.size() ? last + 2 : 0;
            return c.in.size() >= 2 && c.in.compare(c.in.size() - 2, 2, "\r\n") == 0 &&
                   c.in.compare(from, 4, "200 ") == 0;
        });
    });
}

// Every client's replies to NOOPs, round after round (at most 50), until `done` holds for them:
// a posted message reaches a session's thread on its own schedule, so a first NOOP may beat it.
std::vector<std::string> NoopsUntil(std::vector<Client>& clients,
                                    const std::function<bool(const std::vector<std::string>&)>& done)
{
    std::vector<std::string> replies(clients.size());
    // done is tried before the first round too, on empty replies. Replies add up over the rounds,
    // so it sees everything since the call and not just the latest answer.
    for (int round = 0; round < 50 && !done(replies); ++round) {
        // A client that stops answering ends the rounds early; the caller's own checks on what was
        // gathered then fail.
        if (!Exchange(clients, "NOOP\r\n"))
            break;
        for (std::size_t i = 0; i < clients.size(); ++i)
            replies[i] += clients[i].in;
    }
    return replies;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(ConnectionMonitor, ViewShowsTheListAndFollowsIt)
{
    // Declared ahead of the frame, which takes it by reference, so that it is destroyed after it.
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 2);

    QAction* toggle = frame.Ui()->Action(Command::Connections);
    EXPECT_FALSE(frame.Ui()->Action(Command::Kill)->isEnabled());
    frame.OnCommand(Command::Connections);
    CConnections* view = frame.ConnectionsView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(frame.Ui()->Action(Command::Kill)->isEnabled());
    EXPECT_EQ(view->windowTitle(), "Connections");
    QTreeWidget* list = view->List();
    ASSERT_EQ(list->columnCount(), 6);
    const char* captions[] = {"Domain", "Name", "When", "Downloads", "Uploads", "Activity"};
    const int widths[] = {80, 80, 90, 50, 50, 50};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), captions[i]);
        EXPECT_GE(list->columnWidth(i), widths[i]) << "wider only where a text needs it";
    }

    // Opening shows the entries as they are, newest first.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // On opening, the rows follow the host's own order, so the two lists can be compared directly.
    EXPECT_EQ(RowThreads(*view), frame.Host().Connections().Threads());
    const ConnectionEntry& newest = frame.Host().Connections().Entries().front();
    EXPECT_EQ(RowTexts(list->topLevelItem(0)),
              QStringList({"Default", "<unknown>", QString::fromStdString(newest.when), "0", "0", ""}));

    // A new connection is appended; a changed entry changes its row only.
    clients.emplace_back();
    ASSERT_TRUE(clients.back().Connect(port));
    ASSERT_TRUE(PumpUntil([&] { return list->topLevelItemCount() == 3; }));
    // From here the orders differ: the host puts the newest entry at the front, while the open
    // view adds it at the bottom. The front entry is therefore row 2.
    const Handle third = frame.Host().Connections().Entries().front().thread;
    Select(*view, 2);
    EXPECT_EQ(view->SelectedThreads(), std::vector<Handle>{third});
    Message named(WM_CONNECTION_USER);
    // wParam names the thread whose entry is meant. The message is posted by hand, so the name
    // changes without a login.
    named.wParam = third;
    named.text = "Somebody";
    ASSERT_TRUE(CMessageTarget::Post(frame.Host().WindowHandle(), std::move(named)));
    ASSERT_TRUE(PumpUntil([&] { return list->topLevelItem(2)->text(1) == "Somebody"; }));
    EXPECT_EQ(list->topLevelItem(0)->text(1), "<unknown>");

    // A connection that ends takes its row, while it is selected too.
    ::send(clients.back().fd, "QUIT\r\n", 6, 0);
    ASSERT_TRUE(PumpUntil([&] { return list->topLevelItemCount() == 2; }));
    EXPECT_EQ(frame.Host().Connections().Find(third), nullptr);
    // With the appended row gone, the view and the host agree on the order again.
    EXPECT_EQ(RowThreads(*view), frame.Host().Connections().Threads());

    // The toggle closes it; entries go on being kept, and reopening shows them.
    frame.OnCommand(Command::Connections);
    ASSERT_TRUE(Gone([&] { return frame.ConnectionsView(); }));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(frame.Ui()->Action(Command::Kill)->isEnabled());
    clients.emplace_back();
    ASSERT_TRUE(clients.back().Connect(port));
    // With no view open, the host's list is the one place where the new connection can be seen.
    ASSERT_TRUE(PumpUntil([&] { return frame.Host().Connections().Size() == 3; }));
    frame.OnCommand(Command::Connections);
    ASSERT_NE(frame.ConnectionsView(), nullptr);
    // Reopening builds the rows anew from the host, so the newest connection is on top now and not
    // at the bottom.
    EXPECT_EQ(RowThreads(*frame.ConnectionsView()), frame.Host().Connections().Threads());
}

TEST_F(ConnectionMonitor, ColumnsShowTheirTextsWhole)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    frame.OnCommand(Command::Connections);
    QTreeWidget* list = frame.ConnectionsView()->List();
    EXPECT_EQ(CutTexts(list), std::vector<std::string>{}) << "the captions";
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 1);
    // Both commands go out in one send, so the server has to split them at the line ends. An array
    // and not a pointer, because sizeof must give the text's length; the 1 taken off is the
    // closing zero.
    const char login[] = "USER anonymous\r\nPASS guest@example.com\r\n";
    ::send(clients[0].fd, login, sizeof login - 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return list->topLevelItem(0)->text(1) == "Anon 127.0.0.1"; }));
    Message action(WM_CONNECTION_ACTION);
    action.wParam = frame.Host().Connections().Threads().front();
    // Stands in for a transfer: a text much wider than the column's 50 pixels, which the column
    // has to grow for.
    action.text = "RETR a-file-with-a-rather-long-name.tar.gz";
    ASSERT_TRUE(CMessageTarget::Post(frame.Host().WindowHandle(), std::move(action)));
    ASSERT_TRUE(PumpUntil([&] { return !list->topLevelItem(0)->text(5).isEmpty(); }));
    EXPECT_EQ(CutTexts(list), std::vector<std::string>{});
}

TEST_F(ConnectionMonitor, EveryChildWindowHasAPictureOfItsOwn)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 1);
    for (int toggle : {Command::Connections, Command::Console, Command::Users, Command::Groups})
        frame.OnCommand(toggle);
    // Spy works on the selected connection, so it needs the open Connections view and a selected
    // row, and comes after the four toggles.
    Select(*frame.ConnectionsView(), 0);
    frame.OnCommand(Command::Spy);
    // Icons cannot be compared with each other, so they are rendered at 16 pixels and compared as
    // images.
    const QImage framePicture = frame.windowIcon().pixmap(16).toImage();
    EXPECT_NE(framePicture, QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16).toImage());
    // Holds the pictures met so far. Each new one is compared with those before it, which makes 10
    // comparisons for five windows.
    std::vector<std::pair<std::string, QImage>> seen;
    for (QMdiSubWindow* sub : frame.Mdi()->subWindowList()) {
        const std::string title = sub->widget()->windowTitle().toStdString();
        SCOPED_TRACE(title);
        const QImage picture = sub->windowIcon().pixmap(16).toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_NE(picture, framePicture) << "the program's picture, not one of its own";
        for (const auto& [other, image] : seen)
            EXPECT_NE(image, picture) << "the same picture as " << other;
        seen.emplace_back(title, picture);
    }
    // Four toggled windows and the spy; a window that failed to open would otherwise go unnoticed
    // by the loop.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(ConnectionMonitor, KillAsksThenEndsTheSelectedConnectionOnly)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 2);
    frame.OnCommand(Command::Connections);
    CConnections& view = *frame.ConnectionsView();
    Select(view, 0);
    const Handle chosen = view.SelectedThreads().at(0);

    // Queued before the command, because the question is asked and answered within OnCommand.
    op.answers.push_back(OperatorAnswer::Cancel);
    frame.OnCommand(Command::Kill);
    ASSERT_EQ(op.asked, std::vector<std::string>{"Really disconnect user(s)?"});
    ASSERT_TRUE(Exchange(clients, "NOOP\r\n"));  // both still served
    EXPECT_EQ(frame.Host().Connections().Size(), 2u);

    op.answers.push_back(OperatorAnswer::Ok);
    frame.OnCommand(Command::Kill);
    ASSERT_TRUE(PumpUntil([&] { return frame.Host().Connections().Size() == 1; }));
    EXPECT_EQ(frame.Host().Connections().Find(chosen), nullptr);
    EXPECT_EQ(view.List()->topLevelItemCount(), 1);
    int ended = 0;
    // The test does not know which socket belongs to the chosen thread, so it counts closed
    // connections and expects exactly one.
    ASSERT_TRUE(PumpUntil([&] {
        // Reset on each pass, since eof stays set and the same client would otherwise be counted
        // again.
        ended = 0;
        for (auto& c : clients) {
            c.Poll();
            ended += c.eof;
        }
        return ended == 1;
    }));

    // The row left is still killed by the next Kill.
    Select(view, 0);
    op.answers.push_back(OperatorAnswer::Ok);
    frame.OnCommand(Command::Kill);
    ASSERT_TRUE(PumpUntil([&] { return frame.Host().Connections().Empty(); }));
    EXPECT_EQ(view.List()->topLevelItemCount(), 0);
}

TEST_F(ConnectionMonitor, MessageReachesTheSelectedOneAndBroadcastEveryOne)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();

    // Nobody connected: the text is asked for and goes nowhere, without a complaint.
    op.texts.push_back("nobody hears this");
    frame.OnCommand(Command::Broadcast);
    EXPECT_EQ(op.textTitles, std::vector<std::string>{"Send system message"});
    EXPECT_TRUE(op.told.empty());

    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 3);
    frame.OnCommand(Command::Connections);
    CConnections& view = *frame.ConnectionsView();
    Select(view, 1);

    op.texts.push_back("Only you");
    frame.OnCommand(Command::Message);
    const std::string toOne = "200-NOOP command successful.\r\n200 Only you\r\n";
    auto replies = NoopsUntil(clients, [&](const std::vector<std::string>& r) {
        return std::any_of(r.begin(), r.end(), [&](const std::string& t) { return Has(t, toOne); });
    });
    EXPECT_EQ(std::count_if(replies.begin(), replies.end(), [](const std::string& t) { return Has(t, "Only you"); }),
              1);

    // Declined: nothing is sent.
    frame.OnCommand(Command::Message);
    EXPECT_EQ(op.textTitles.size(), 3u);
    ASSERT_TRUE(Exchange(clients, "NOOP\r\n"));
    for (auto& c : clients)
        EXPECT_EQ(c.in, "200 NOOP command successful.\r\n");

    // Broadcast reaches every connection, with the view closed as well.
    frame.OnCommand(Command::Connections);
    ASSERT_TRUE(Gone([&] { return frame.ConnectionsView(); }));
    op.texts.push_back("Going down at noon");
    frame.OnCommand(Command::Broadcast);
    const std::string toAll = "200-NOOP command successful.\r\n200 Going down at noon\r\n";
    replies = NoopsUntil(clients, [&](const std::vector<std::string>& r) {
        return std::all_of(r.begin(), r.end(), [&](const std::string& t) { return Has(t, toAll); });
    });
    for (const auto& r : replies)
        EXPECT_TRUE(Has(r, toAll)) << r;
}

TEST_F(ConnectionMonitor, SpyOpensAWindowOnTheSelectedConnection)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 2);
    frame.OnCommand(Command::Connections);
    CConnections& view = *frame.ConnectionsView();
    Select(view, 0);
    const Handle chosen = view.SelectedThreads().at(0);

    const auto before = frame.Mdi()->subWindowList().size();
    frame.OnCommand(Command::Spy);
    ASSERT_EQ(frame.Mdi()->subWindowList().size(), before + 1);
    // subWindowList gives windows in order of creation unless told otherwise, so the last one is
    // the spy just opened.
    auto* spy = qobject_cast<QMdiSubWindow*>(frame.Mdi()->subWindowList().back())->widget();
    auto* frameOfSpy = dynamic_cast<CSpyFrame*>(spy);
    ASSERT_NE(frameOfSpy, nullptr);
    EXPECT_EQ(frameOfSpy->Thread(), chosen);
    EXPECT_TRUE(frameOfSpy->windowTitle().startsWith("Default:")) << frameOfSpy->windowTitle().toStdString();

    // Only the chosen connection's traffic reaches it; the attach may still be on its way.
    NoopsUntil(clients, [&](const std::vector<std::string>&) {
        return Has(frameOfSpy->Text(), "200 NOOP command successful.");
    });
    // The spy shows the client's side as well. The server's reply has a blank after NOOP, so this
    // text can only come from the command.
    EXPECT_TRUE(Has(frameOfSpy->Text(), "NOOP\r\n"));
    // Each client says its own word: the window shows exactly one of them.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // The index makes the words differ, so the window's text tells which client spoke.
        const std::string word = "XWORD" + std::to_string(i) + "\r\n";
        ::send(clients[i].fd, word.data(), word.size(), 0);
    }
    // The NOOP follows the word on the same connection, so its 200 arrives after the word was
    // handled. Waiting for it gives the words of the other clients their chance to show up
    // wrongly.
    ASSERT_TRUE(Exchange(clients, "NOOP\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return Has(frameOfSpy->Text(), "XWORD"); }));
    // The words are counted and not matched to a client, because the socket behind the chosen
    // thread is unknown here.
    int words = 0;
    for (std::size_t i = 0; i < clients.size(); ++i)
        words += Has(frameOfSpy->Text(), "XWORD" + std::to_string(i));
    EXPECT_EQ(words, 1);
}

TEST_F(ConnectionMonitor, ConsoleShowsUserMessagesWhileOpen)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    auto post = [&](const std::string& text) {
        Message m(WM_CONSOLE_MESSAGE);
        m.text = text;
        ASSERT_TRUE(CMessageTarget::Post(frame.Host().WindowHandle(), std::move(m)));
    };
    post("before it opened");
    // Handles the posted text while there is no console yet. The exact comparison further down
    // shows that it was not kept for later.
    QCoreApplication::processEvents();

    EXPECT_FALSE(frame.Ui()->Action(Command::ClearConsole)->isEnabled());
    frame.OnCommand(Command::Console);
    CConsole* console = frame.Console();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(frame.Ui()->Action(Command::Console)->isChecked());
    EXPECT_TRUE(frame.Ui()->Action(Command::ClearConsole)->isEnabled());
    EXPECT_EQ(console->windowTitle(), "Message Console");
    auto* shown = console->findChild<QPlainTextEdit*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isReadOnly());

    post("alice: hello");
    post("bob: hi");
    // Each message gets a line end of its own, and they appear in the order they were posted.
    ASSERT_TRUE(PumpUntil([&] { return console->Text() == "alice: hello\r\nbob: hi\r\n"; })) << console->Text();
    EXPECT_EQ(shown->toPlainText(), "alice: hello\nbob: hi\n");

    frame.OnCommand(Command::ClearConsole);
    // The kept text and the widget are two copies and have to be cleared together, or the next
    // message would bring the old lines back in one of them.
    EXPECT_TRUE(console->Text().empty());
    EXPECT_TRUE(shown->toPlainText().isEmpty());

    frame.OnCommand(Command::Console);
    ASSERT_TRUE(Gone([&] { return frame.Console(); }));
    EXPECT_FALSE(frame.Ui()->Action(Command::Console)->isChecked());
    EXPECT_FALSE(frame.Ui()->Action(Command::ClearConsole)->isEnabled());
}

TEST(ConnectionsViewMenu, OpensAtThePointerOrFromTheKeyboardNearTheCorner)
{
    // The list and the menu are handed over by reference and pointer, so both are declared ahead
    // of the view and outlive it.
    CConnectionList list;
    QMenu menu;
    menu.addAction("&Kill");
    CConnections view(list, &menu);
    view.resize(400, 200);
    view.show();
    // Context menu events of a scrolling widget arrive at its viewport, which begins below the
    // header; the expected keyboard position is measured from the list itself instead.
    QWidget* area = view.List()->viewport();
    struct Case {
        QContextMenuEvent::Reason reason;
        QPoint local, expected;
    } cases[] = {
        {QContextMenuEvent::Mouse, QPoint(40, 30), area->mapToGlobal(QPoint(40, 30))},
        {QContextMenuEvent::Keyboard, QPoint(200, 100), view.List()->mapToGlobal(QPoint(5, 5))},
    };
    for (const Case& c : cases) {
        QContextMenuEvent event(c.reason, c.local, area->mapToGlobal(c.local));
        // sendEvent returns after the event has been handled, so the menu must open without
        // blocking; one that ran its own loop would never reach the checks.
        QCoreApplication::sendEvent(area, &event);
        // The keyboard case passes (200, 100) but expects (5, 5), so the event's position has to
        // be ignored for that reason.
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(menu.pos(), c.expected);
        // Hidden again so that the next case finds it visible only if it was opened anew.
        menu.hide();
    }
}

// In a cluster the view shows every instance's sessions, with an Instance column; another
// instance's counts stay blank (they are kept there), and its rows go as the cluster's do.
TEST(ConnectionsViewCluster, ShowsOtherInstancesRowsWithTheirInstance)
{
    CConnectionList list;
    QMenu menu;
    CConnections* shown = nullptr;
    list.SetAddListener([&](const ConnectionEntry& e) {
        if (shown)
            shown->AppendRow(e);
    });
    list.SetChangeListener([&](const ConnectionEntry& e, CConnectionList::Column c) {
        if (shown)
            shown->UpdateRow(e, c);
    });
    list.SetRemoveListener([&](Handle h) {
        if (shown)
            shown->RemoveRow(h);
    });
    list.Add(5, "Default", "09:00:00 12/21/26");
    list.Apply([] {
        Message m(WM_CONNECTION_DOWNLOAD);
        m.wParam = 5;
        m.text = "a.txt";
        return m;
    }());
    list.SyncRemote({{"west:2121", 40, "bob", "Default", "09:00:01 12/21/26"}});
    CConnections view(list, &menu, nullptr, "east:2121");
    shown = &view;
    view.resize(640, 200);
    view.show();
    QTreeWidget* tree = view.List();
    ASSERT_EQ(tree->columnCount(), 7);
    EXPECT_EQ(tree->headerItem()->text(6), "Instance");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree->topLevelItem(0)),
              (QStringList{"Default", "<unknown>", "09:00:00 12/21/26", "1", "0", "RETR a.txt", "east:2121"}));
    EXPECT_EQ(RowTexts(tree->topLevelItem(1)),
              (QStringList{"Default", "bob", "09:00:01 12/21/26", "", "", "", "west:2121"}));
    if (const char* dir = std::getenv("BORVANE_SHOTS"))
        view.grab().save(QString(dir) + "/connections-cluster.png");

    list.SyncRemote({{"west:2121", 40, "bob", "Default", "09:00:01 12/21/26"},
                     {"north:21", 41, "carol", "Default", "09:00:02 12/21/26"}});
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    list.SyncRemote({});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(6), "east:2121");

    // Without a cluster the view is as it always was: six columns.
    CConnections plain(list, &menu);
    EXPECT_EQ(plain.List()->columnCount(), 6);
}

TEST(CappedText, DropsTheFirstHalfOnlyPastTheLimit)
{
    struct Case {
        std::size_t before, piece, after;
        bool dropped;
    } cases[] = {
        {0, 10, 10, false},
        {9990, 10, 10000, false},                   // at the limit: kept whole
        {9990, 11, 10001 - kCappedTextDrop, true},  // one past it
        {12000, 2, 12002 - kCappedTextDrop, true},  // a long text loses 5000 at the next line
    };
    for (const Case& c : cases) {
        std::string text(c.before, 'a');
        const std::string piece = std::string(c.piece - 1, 'b') + "!";
        EXPECT_EQ(AppendCapped(text, piece), c.dropped) << c.before << "+" << c.piece;
        EXPECT_EQ(text.size(), c.after);
        EXPECT_EQ(text.back(), '!');  // the new text is always there
    }
}

TEST(Console, ALongConsoleLosesItsFirst5000CharactersAtTheNextLine)
{
    CConsole console;
    const std::string line(98, 'x');  // 100 characters with its line end
    for (int i = 0; i < 100; ++i)
        console.Append(line);
    // 100 lines of 100 characters reach the limit without passing it, so nothing has been dropped
    // up to here.
    ASSERT_EQ(console.Text().size(), 10000u);
    console.Append("last");
    // "last" and its line end are 6 characters, so 10006 - 5000 = 5006 remain. The 5000 dropped
    // are 50 whole lines, so the cut does not split a line end.
    EXPECT_EQ(console.Text().size(), 10000u + 6 - 5000);
    EXPECT_EQ(console.Text().substr(console.Text().size() - 6), "last\r\n");
    auto* shown = console.findChild<QPlainTextEdit*>();
    // The widget must have lost the same characters as the kept text; apart from the line ends the
    // two have to stay equal after a drop.
    QString expected = QString::fromStdString(console.Text());
    expected.replace("\r\n", "\n");
    EXPECT_EQ(shown->toPlainText(), expected);
}

}  // namespace
