// Enter on the main window's OK/Cancel questions, with the real message boxes: it takes OK,
// as it does on any message box with those buttons.
#include "admin/ConnectionsView.h"
#include "admin/MenuCommands.h"
#include "admin/QtOperator.h"
#include "db/TableRecords.h"
#include "platform/ServiceControl.h"
#include "tests/app/FrameFixture.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using QuestionDefaults = FrameTest;

// Opens a new recordset on each call, so the count reflects the table as it is now and not as it
// was before a command.
long LogRows()
{
    CDBLog log;
    log.Open();
    long n = 0;
    for (; !log.IsEOF(); log.MoveNext())
        ++n;
    return n;
}

TEST_F(QuestionDefaults, EnterOnTheQuestionDoesWhatWasAsked)
{
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    frame.show();
    std::vector<Client> clients;
    ConnectClients(frame.Host(), clients, 1);
    frame.OnCommand(Command::Connections);
    // Kill works on the selected connection, so the single row is made current first.
    frame.ConnectionsView()->List()->setCurrentItem(frame.ConnectionsView()->List()->topLevelItem(0));
    // Gives ClearLog a row to remove; without it the later check for zero rows would hold even if
    // nothing had been cleared.
    ExecuteSql("insert into log (userid, ip, fileid, actionid, more) values (0, '127.0.0.1', 0, 9, 'x')");
    ASSERT_EQ(LogRows(), 1);

    struct Case {
        int command;
        const char* question;
        std::function<bool()> done;
    } cases[] = {
        {Command::Kill, "Really disconnect user(s)?", [&] { return frame.Host().Connections().Empty(); }},
        {Command::ClearLog, "Clearing activity log.  Are you really sure?", [] { return LogRows() == 0; }},
    };
    CQtOperator boxes;
    SetOperator(&boxes);
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        // It repeats, since a tick may come before the box is up. OnCommand blocks in the box's
        // own event loop, where the timer keeps firing until Enter closes the box.
        QTimer enter;  // presses Enter on the box that opens
        enter.setInterval(5);
        QObject::connect(&enter, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked.push_back(box->text().toStdString());
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        enter.start();
        frame.OnCommand(c.command);
        enter.stop();
        EXPECT_EQ(asked, std::vector<std::string>{c.question});
        // Disconnecting finishes after the command has returned, when the session reports its end,
        // so the result is pumped for.
        EXPECT_TRUE(PumpUntil(c.done)) << c.question;
    }
    // boxes is local to this test, so the fixture's operator is put back before it goes out of
    // scope.
    SetOperator(&op);
}

}  // namespace
