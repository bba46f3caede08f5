// The "Users" window through the real main window: opening and closing from the View menu,
// its rows and order, widths kept in the settings, the context menu, and adding an account.
#include "accounts/GroupListView.h"
#include "accounts/UserListView.h"
#include "accounts/UserSettings.h"
#include "admin/MainFrameUi.h"
#include "admin/MenuCommands.h"
#include "db/TableRecords.h"
#include "platform/ServiceControl.h"
#include "tests/app/CutTexts.h"
#include "tests/app/FrameFixture.h"
#include "tree/PickDialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace {

using UserListWindow = FrameTest;

// Reads the cells from the top row down as they stand, so the result shows the list's current
// order as well as its contents. A check that doesn't depend on order has to sort the result
// first.
QStringList Column(QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Closing only schedules the view for deletion, and processEvents() does not deliver
// DeferredDelete events when no event loop is running. Each try therefore sends them explicitly
// before it looks for a null view. The result is false if the view is still there after
// PumpUntil's default 8000 ms.
bool Gone(CMainFrame& frame)
{
    return PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.UsersView() == nullptr;
    });
}

TEST_F(UserListWindow, OpensOnceWithItsRowsAndKeepsItsWidths)
{
    // Stored before the window opens, and for column 1 alone, so the two width checks below tell a
    // kept width (130) from the default of an unstored column (80).
    store->WriteInt("Position", "UserInfo1", 130);
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    QAction* toggle = frame.Ui()->Action(Command::Users);
    EXPECT_FALSE(toggle->isChecked());
    frame.OnCommand(Command::Users);
    CUserListView* view = frame.UsersView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(view->windowTitle(), "Users");
    QTreeWidget* list = view->List();
    EXPECT_EQ(list->columnWidth(0), 80);
    EXPECT_EQ(list->columnWidth(1), 130);
    EXPECT_EQ(list->headerItem()->text(2), "Last On");
    QStringList logins = Column(list, 0);
    // The order on opening is not part of this check. Sorting a copy keeps the comparison about
    // which accounts are listed.
    logins.sort();
    EXPECT_EQ(logins, (QStringList{"anonymous", "system"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"Default", "Default"}));

    // First click on Name gives descending order, the second ascending.
    list->header()->sectionClicked(0);
    EXPECT_EQ(Column(list, 0), (QStringList{"system", "anonymous"}));
    list->header()->sectionClicked(0);
    EXPECT_EQ(Column(list, 0), (QStringList{"anonymous", "system"}));

    // Column 2 changes while the list is open and column 1 does not. After closing, the settings
    // must hold the new 155 and still hold the earlier 130.
    list->setColumnWidth(2, 155);
    // The same command that opened the view closes it. The settings are read only after Gone() has
    // seen the view destroyed.
    frame.OnCommand(Command::Users);
    ASSERT_TRUE(Gone(frame));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(store->GetInt("Position", "UserInfo2", 0), 155);
    EXPECT_EQ(store->GetInt("Position", "UserInfo1", 0), 130);
}

TEST_F(UserListWindow, WidthsAreKeptWhenTheProgramExitsWithTheListsOpen)
{
    {
        // The frame and the service run live in this inner block, so both are destroyed before the
        // widths are read back. The store belongs to the fixture and outlives them.
        CServiceRun run(false, "BORVANE");
        CMainFrame frame(run);
        frame.show();
        frame.OnCommand(Command::Users);
        frame.OnCommand(Command::Groups);
        ASSERT_NE(frame.UsersView(), nullptr);
        ASSERT_NE(frame.GroupsView(), nullptr);
        frame.UsersView()->List()->setColumnWidth(0, 141);
        frame.GroupsView()->List()->setColumnWidth(2, 233);
        // Exit as System > Exit does, with both lists still open; the window then goes.
        frame.OnCommand(Command::Exit);
        EXPECT_FALSE(frame.isVisible());
    }
    EXPECT_EQ(store->GetInt("Position", "UserInfo0", 0), 141);
    EXPECT_EQ(store->GetInt("Position", "GroupInfo2", 0), 233);
}

TEST_F(UserListWindow, LastOnFollowsALoginWhileTheListIsOpen)
{
    // Last On is set to 0 before the frame exists, so the list starts from a known value and a
    // login must visibly change it. The record stays open because the test requeries it later.
    CDBUser guest;
    guest.m_strFilter = "login='anonymous'";
    guest.Open();
    guest.Edit();
    guest.m_LastOn = 0;
    guest.Update();
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.OnCommand(Command::Users);
    QTreeWidget* list = frame.UsersView()->List();
    // Looks the row up by login on every call instead of keeping an item pointer, which would
    // dangle if the list rebuilt its rows. A missing row yields a text that shows up in the
    // failure message.
    const auto shownLastOn = [&] {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == "anonymous")
                return list->topLevelItem(i)->text(2).toStdString();
        return std::string("<no row>");
    };
    ASSERT_EQ(shownLastOn(), FormatLastOn(0));

    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 1);
    // Both commands go out in one send, and the length leaves out the literal's terminating zero
    // byte.
    const char login[] = "USER anonymous\r\nPASS guest@example.com\r\n";
    ::send(clients[0].fd, login, sizeof login - 1, 0);
    // The leading line break in the pattern accepts 230 only as the start of a reply line after an
    // earlier one, not as digits inside some other text.
    ASSERT_TRUE(PumpUntil([&] {
        clients[0].Poll();
        return clients[0].in.find("\r\n230 ") != std::string::npos;
    })) << clients[0].in;
    // The session writes Last On just after its reply.
    ASSERT_TRUE(PumpUntil([&] {
        // Runs the query again with the same filter, since the open record still holds the values
        // it read earlier.
        guest.Requery();
        return guest.m_LastOn.Value() != 0;
    }));
    // The expected text comes from the value the last Requery read, so the list is compared with
    // what is stored and not with a clock. The view gets 5000 ms to catch up.
    EXPECT_TRUE(PumpUntil([&] { return shownLastOn() == FormatLastOn(guest.m_LastOn.Value()); }, 5000))
        << shownLastOn() << " shown, " << FormatLastOn(guest.m_LastOn.Value()) << " stored";
}

TEST_F(UserListWindow, UsersAndGroupsShowTheirTextsWholeAtTheKeptWidths)
{
    // Takes the domain id from the row named Default. The long comment goes in before the frame
    // opens, so the group list has a text that a narrow column would cut.
    ExecuteSql("INSERT INTO groups (domain, name, comment) SELECT id, 'webmasters', "
               "'People who look after the public web pages' FROM home WHERE name='Default'");
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    frame.OnCommand(Command::Users);
    frame.OnCommand(Command::Groups);
    EXPECT_EQ(CutTexts(frame.UsersView()->List()), std::vector<std::string>{});
    EXPECT_EQ(CutTexts(frame.GroupsView()->List()), std::vector<std::string>{});
    // A kept width that fits stays as it was.
    EXPECT_EQ(frame.UsersView()->List()->columnWidth(1), 80);
}

TEST_F(UserListWindow, ContextMenuFromTheKeyboardOpensNearTheCorner)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    frame.OnCommand(Command::Users);
    CUserListView* view = frame.UsersView();
    ASSERT_NE(view, nullptr);
    QStringList texts;
    for (QAction* a : view->ContextMenu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Properties...", "&Root Properties...", "&Delete"}));
    QTreeWidget* list = view->List();
    // The event carries the point (40, 40), yet the menu must appear at (5, 5) inside the list:
    // for a keyboard request the event's own position is not used.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(40, 40), list->mapToGlobal(QPoint(40, 40)));
    // sendEvent returns only when the handler is done, so the checks that follow depend on the
    // menu opening without a blocking loop of its own.
    QCoreApplication::sendEvent(list, &key);
    EXPECT_TRUE(view->ContextMenu()->isVisible());
    EXPECT_EQ(view->ContextMenu()->pos(), list->mapToGlobal(QPoint(5, 5)));
    // Hidden again so that the mouse event has to open it afresh at its own position.
    view->ContextMenu()->hide();
    const QPoint at = list->viewport()->mapToGlobal(QPoint(30, 20));
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(30, 20), at);
    QCoreApplication::sendEvent(list->viewport(), &mouse);
    EXPECT_EQ(view->ContextMenu()->pos(), at);
    view->ContextMenu()->hide();
}

TEST_F(UserListWindow, AnAccountAddedFromTheMenuIsAppended)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.OnCommand(Command::Users);
    CUserListView* view = frame.UsersView();
    ASSERT_NE(view, nullptr);
    view->List()->header()->sectionClicked(0);  // descending: the new row still goes last
    // The domain comes from the operator's pick (its first entry); then two modal windows
    // open in turn: "Select Group", where the first group is chosen, and the sheet.
    bool picked = false, filled = false;
    QTimer answer;  // ends with the test, so it never outlives what it touches
    answer.setInterval(10);
    // AddUser does not return while its modal windows are open, so the answers must come from a
    // timer that fires inside their event loops. On a tick with no modal window both casts give
    // null and nothing happens.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* picker = qobject_cast<CPickDialog*>(modal)) {
            EXPECT_EQ(picker->windowTitle(), "Select Group");
            picker->List()->setCurrentItem(picker->List()->topLevelItem(0));
            picked = true;
            picker->accept();
        } else if (auto* sheet = qobject_cast<CUserSettingsDialog*>(modal)) {
            // The list is later expected to show this entry as "bob", so the input also exercises
            // the shortening and lower-casing of a typed login.
            sheet->findChild<QLineEdit*>("login")->setText("Bob Smith");
            filled = true;
            sheet->accept();
            answer.stop();
        }
    });
    answer.start();
    frame.OnCommand(Command::AddUser);
    // These flags prove that both windows really appeared; without them a command that skipped one
    // could go unnoticed.
    EXPECT_TRUE(picked);
    EXPECT_TRUE(filled);
    // A sorted insertion in descending order would give system, bob, anonymous. Having bob last
    // shows that the row was appended.
    EXPECT_EQ(Column(view->List(), 0), (QStringList{"system", "anonymous", "bob"}));
    EXPECT_EQ(Column(view->List(), 2).last().toStdString(), FormatLastOn(0));

    // Deleting it from the list: asked, answered Yes, the row goes.
    view->List()->setCurrentItem(view->List()->topLevelItem(2));
    // The answer has to be queued beforehand, because Delete() asks its question before it
    // returns.
    op.answers = {OperatorAnswer::Yes};
    view->Delete();
    EXPECT_EQ(Column(view->List(), 0), (QStringList{"system", "anonymous"}));
    EXPECT_EQ(op.asked.size(), 1u);
}

}  // namespace
