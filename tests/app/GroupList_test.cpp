// The "Groups" window through the real main window: opening and closing from the View menu,
// rows and order, widths kept in the settings, adding and deleting a group.
#include "accounts/GroupListView.h"
#include "accounts/GroupSettings.h"
#include "admin/MainFrameUi.h"
#include "admin/MenuCommands.h"
#include "platform/ServiceControl.h"
#include "tests/app/FrameFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace {

using GroupListWindow = FrameTest;

// Reads the top-level rows in the order the list holds them at that moment, so comparing the
// result checks both the contents and the current sort order.
QStringList Column(QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Fills the next modal group sheet with a name and comment and presses OK.
void AnswerSheet(const QString& name, const QString& comment, bool& filled)
{
    // The zero-delay timer fires inside the event loop of the sheet that the next command opens,
    // so AnswerSheet has to be called before that command. The lambda runs after this function has
    // returned: it holds copies of the two strings, but filled is a reference and must still exist
    // in the caller.
    QTimer::singleShot(0, [=, &filled] {
        auto* sheet = qobject_cast<CGroupSettingsDialog*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        sheet->findChild<QLineEdit*>("name")->setText(name);
        sheet->findChild<QLineEdit*>("comment")->setText(comment);
        filled = true;
        sheet->accept();
    });
}

TEST_F(GroupListWindow, OpensWithItsRowsSortsAddsAndDeletes)
{
    // Stored before the frame exists, because the view takes its widths from the settings. Column
    // 2 comes up at 140, while column 0, with nothing stored by this test, comes up at 80.
    store->WriteInt("Position", "GroupInfo2", 140);
    CServiceRun run(false, "BORVANE");
    CMainFrame frame(run);
    QAction* toggle = frame.Ui()->Action(Command::Groups);
    frame.OnCommand(Command::Groups);
    CGroupListView* view = frame.GroupsView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(view->windowTitle(), "Groups");
    QTreeWidget* list = view->List();
    EXPECT_EQ(list->headerItem()->text(2), "Comment");
    EXPECT_EQ(list->columnWidth(0), 80);
    EXPECT_EQ(list->columnWidth(2), 140);
    EXPECT_EQ(Column(list, 0), QStringList{"system"});

    bool filled = false;
    AnswerSheet("Web Users", "the web team", filled);
    frame.OnCommand(Command::AddGroup);
    ASSERT_TRUE(filled);
    AnswerSheet("Alpha", "", filled);
    frame.OnCommand(Command::AddGroup);
    EXPECT_EQ(Column(list, 0), (QStringList{"system", "web", "alpha"})) << "appended as added";
    EXPECT_EQ(Column(list, 2), (QStringList{"", "the web team", ""}));
    // sectionClicked is the header's signal, so calling it stands for a mouse click. The first
    // click on the name column gives descending order; the click on the comment column below gives
    // ascending order, which puts the one non-empty comment, that of "web", last.
    list->header()->sectionClicked(0);
    EXPECT_EQ(Column(list, 0), (QStringList{"web", "system", "alpha"}));
    list->header()->sectionClicked(2);
    EXPECT_EQ(Column(list, 0).last(), "web");

    // Properties shows the stored name and comment in the row.
    list->setCurrentItem(list->topLevelItem(2));
    // Row 2 is "web" because of the comment sort just above; with another order the sheet would
    // rename a different group.
    AnswerSheet("Web", "renamed", filled);
    view->Properties();
    EXPECT_EQ(list->topLevelItem(2)->text(0), "web");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "renamed");

    // The answer is queued before Delete() runs, since the question is put to the operator during
    // that call.
    op.answers = {OperatorAnswer::Ok};
    view->Delete();
    EXPECT_EQ(Column(list, 0).size(), 2);
    EXPECT_FALSE(Column(list, 0).contains("web"));

    // The changed width reaches the settings through closing the window: the same command that
    // opened it closes it, and 99 is then read back under GroupInfo1.
    list->setColumnWidth(1, 99);
    frame.OnCommand(Command::Groups);
    // The view goes away by a deferred delete, which an ordinary processEvents() call does not
    // carry out, so the condition delivers those events itself on each pass.
    EXPECT_TRUE(PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.GroupsView() == nullptr;
    }));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(store->GetInt("Position", "GroupInfo1", 0), 99);
}

}  // namespace
