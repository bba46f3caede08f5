// The main window's menus, toolbars and status bar, built on a bare frame.
#include "admin/MainFrameUi.h"

#include "admin/StatusClock.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <vector>

namespace {

// A main window with the menus and bars under test and a record of the command numbers they pass
// on. ui is declared last so that it goes first: window and commands, which it refers to, are
// still alive then.
struct Frame {
    QMainWindow window;
    QMdiArea* mdi = new QMdiArea;
    std::vector<int> commands;
    std::unique_ptr<CMainFrameUi> ui;

    Frame()
    {
        // The window owns the area from here on, so mdi is a plain pointer that is not deleted
        // here.
        window.setCentralWidget(mdi);
        window.resize(800, 560);
        // The callback holds this, so a Frame has to stay where it was built.
        ui = std::make_unique<CMainFrameUi>(window, [this](int id) { commands.push_back(id); });
    }
};

// Gives failure messages readable keys in a form that does not depend on the platform, such as
// "Ctrl+X | Shift+Del" for Cut.
std::string KeysText(const QList<QKeySequence>& keys)
{
    QStringList out;
    for (const QKeySequence& k : keys)
        out << k.toString(QKeySequence::PortableText);
    return out.join(" | ").toStdString();
}

// The title is compared with its "&" included. Hidden menus are found as well, unlike in
// ShownMenus(), so a child's menu can be examined without that child being active. Null if no menu
// matches.
QMenu* MenuTitled(QMainWindow& w, const QString& title)
{
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// The commands as the main window's command table and accelerator list give them.
struct Expected {
    // The number passed to the callback. A command may stand in several menus; the row describes
    // the place that Action() returns.
    int id;
    const char* menu;                 // null: keyboard only
    std::optional<const char*> text;  // none: the table gives no text
    const char* prompt;
    // Compared as a list, so the order counts: the first is the primary key.
    QList<QKeySequence> keys;
    // The state right after construction, before the frame has set anything.
    bool enabled;
    bool checkable;
};

const std::vector<Expected>& ExpectedCommands()
{
    // In a menu text, what follows the tab is mere display; the working keys are in keys.
    // MenusHoldNothingElse counts against these rows, so a new menu command needs a row of its
    // own. Rows without a menu have to be actions of the window itself.
    static const std::vector<Expected> rows = {
        {32786, "&System", "&Settings...", "System Settings", {}, true, false},
        {32855, "&System", "&Auto Refresh...", "Settings for auto-file refresh", {}, true, false},
        {32851, "&System", "Clear &Log", "Clear activity log", {}, true, false},
        {32848, "&System", "&Broadcast...", "Broadcast a message to all connections", {}, true, false},
        {57665, "&System", "E&xit", "", {}, true, false},
        {32844, "&Reports", "&Users...", "Produce a report of users.", {}, true, false},
        {32845, "&Reports", "&Files...", "Produce a report of files.", {}, true, false},
        {32846, "&Reports", "&Directory Tree...", "Create a Directory Tree report", {}, true, false},
        {32850, "&Reports", "&Log...", "Create log report", {}, true, false},
        // The frame enables the tree's Cut, Copy, Paste and Add Directory as the tree allows them.
        {57635,
         "&Edit",
         "Cu&t\tCtrl+X",
         "Cut the selected directory",
         {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
         true,
         false},
        {57634,
         "&Edit",
         "&Copy\tCtrl+C",
         "Copy the selected directory",
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
         true,
         false},
        {57637,
         "&Edit",
         "&Paste\tCtrl+V",
         "Move or link the cut or copied directory here",
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
         true,
         false},
        {32778, "&Edit", "&Delete\tDel", "Delete the selection", {QKeySequence(Qt::Key_Delete)}, true, false},
        {32806, "&Add", "&User...\tCtrl-U", "Add a new user", {QKeySequence(Qt::CTRL | Qt::Key_U)}, true, false},
        {32807, "&Add", "&Domain...\tCtrl-D", "Add a new domain.", {QKeySequence(Qt::CTRL | Qt::Key_D)}, true, false},
        {32808, "&Add", "&Group...\tCtrl-G", "Add a new group.", {QKeySequence(Qt::CTRL | Qt::Key_G)}, true, false},
        {32776, "&Domain", "&Properties...", "Edit the selected entry", {}, true, false},
        {32842, "&Domain", "&Root Properties...", "Edit the selected user's root directory", {}, true, false},
        {32817, "&Domain", "&Add Directory...", "Add a directory below the selected one", {}, true, false},
        {32856, "&Domain", "Add &Shared Directory...", "Add a directory the selected group shares", {}, true, false},
        {32775, "&Domain", "&Refresh...", "Bring the selected directory in step with the disk", {}, true, false},
        {32818, "&Domain", "Create &Index...", "Write index.txt files for the selected directory", {}, true, false},
        {32837,
         "&Domain",
         "Add &Descriptions...",
         "Gather titles and descriptions for the selected directory",
         {},
         true,
         false},
        {32777, "&File", "Properties...", "Edit the selected files", {}, true, false},
        {32834, "&File", "Set &User...", "Give the selected files another owner", {}, true, false},
        {32835, "&File", "Set &Group...", "Give the selected files another group", {}, true, false},
        {32836, "&File", "Set &Security...", "Change the permission bits of the selected files", {}, true, false},
        {32821, "&File", "By &Name", "Sort the files by name", {}, true, true},
        {32822, "&File", "By &Size", "Sort the files by size", {}, true, true},
        {32823, "&File", "By &Date", "Sort the files by date", {}, true, true},
        {32838, "&File", "By &Group", "Sort the files by group", {}, true, true},
        {32826, "&File", "By &Owner", "Sort the files by owner", {}, true, true},
        {32824, "&File", "By &Comment", "Sort the files by comment", {}, true, true},
        {32825, "&File", "&Reverse", "Reverse the order of the files", {}, true, true},
        {32771, "&View", "&Domains", "", {}, true, true},
        {32779, "&View", "&Users", "", {}, true, true},
        {32801, "&View", "&Groups", "", {}, true, true},
        {32780, "&View", "&Connections", "", {}, true, true},
        {32839, "&View", "C&onsole", "", {}, true, true},
        {32793, "&View", std::nullopt, "Show or hide the connection toolbar", {}, true, true},
        {32816, "&View", std::nullopt, "Show or hide the directory controls toolbar", {}, true, true},
        {59392, "&View", "&Toolbar", "", {}, true, true},
        {59393, "&View", "&Status Bar", "", {}, true, true},
        {32784, "&Connection", "&Kill", "Disconnected selected user", {}, true, false},
        {32785, "&Connection", "&Spy", "Spy on a user's activities", {}, true, false},
        {32847, "&Connection", "&Message...", "Send a message to a user", {}, true, false},
        {32852, "&Console", "&Clear", "Clear the console window.", {}, true, false},
        {57650, "&Window", "&Cascade", "", {}, true, false},
        {57651, "&Window", "&Tile", "", {}, true, false},
        {57649, "&Window", "&Arrange Icons", "", {}, true, false},
        {57667, "&Help", "&Help Topics", "List Help topics", {}, true, false},
        {57664, "&Help", "&About Borvane...", "", {}, true, false},
        {57643,
         nullptr,
         std::nullopt,
         "",
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)},
         false,
         false},
        {57670, nullptr, std::nullopt, "", {QKeySequence(Qt::Key_F1)}, true, false},
        {57669, nullptr, std::nullopt, "", {QKeySequence(Qt::SHIFT | Qt::Key_F1)}, false, false},
        {57680, nullptr, std::nullopt, "", {QKeySequence(Qt::Key_F6)}, false, false},
        {57681, nullptr, std::nullopt, "", {QKeySequence(Qt::SHIFT | Qt::Key_F6)}, false, false},
    };
    return rows;
}

}  // namespace

// Lists the menus in bar order, leaving out those that are hidden.
QStringList ShownMenus(QMainWindow& w)
{
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->isVisible())
            titles << a->text();
    return titles;
}

TEST(MainFrameMenus, MenuBarShowsTheMenusOfTheActiveChildInOrder)
{
    Frame f;
    // Before any child is named, the bar must look as it does for ChildKind::None.
    EXPECT_EQ(ShownMenus(f.window), QStringList({"&System", "&Reports", "&Add", "&View", "&Window", "&Help"}));
    struct Case {
        ChildKind child;
        QStringList menus;
    } cases[] = {
        {ChildKind::Directories,
         {"&System", "&Reports", "&Edit", "&Add", "&Domain", "&File", "&View", "&Window", "&Help"}},
        {ChildKind::Users, {"&System", "&Reports", "&Edit", "&Add", "&Users", "&View", "&Window", "&Help"}},
        {ChildKind::Groups, {"&System", "&Reports", "&Edit", "&Add", "&Groups", "&View", "&Window", "&Help"}},
        {ChildKind::Connections, {"&System", "&Reports", "&Add", "&View", "&Connection", "&Window", "&Help"}},
        {ChildKind::Console, {"&System", "&Reports", "&Add", "&View", "&Console", "&Window", "&Help"}},
        {ChildKind::None, {"&System", "&Reports", "&Add", "&View", "&Window", "&Help"}},
    };
    // One frame goes through all the kinds, so each step must also hide what the step before
    // showed: from Directories to Users, &Domain and &File have to go and &Users has to come.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.child));
        f.ui->ShowChildMenus(c.child);
        EXPECT_EQ(ShownMenus(f.window), c.menus);
    }
}

TEST(MainFrameMenus, ChildMenusHoldTheirWindowsCommands)
{
    Frame f;
    struct Item {
        QString text;
        int id;
    };
    // Triggers the items of a menu in turn and pairs each text with the number passed on, or 0 if
    // none was. The record is emptied before each trigger, so front() belongs to that item. A
    // disabled item passes nothing and would show as 0.
    auto items = [&](const char* title) {
        std::vector<Item> out;
        for (QAction* a : MenuTitled(f.window, title)->actions())
            if (!a->isSeparator()) {
                f.commands.clear();
                a->trigger();
                out.push_back({a->text(), f.commands.empty() ? 0 : f.commands.front()});
            }
        return out;
    };
    // Joining text and number, as in "&Kill=32784", lets one list comparison check texts, numbers
    // and order, with a readable difference on failure.
    auto texts = [](const std::vector<Item>& v) {
        QStringList t;
        for (const Item& i : v)
            t << i.text + "=" + QString::number(i.id);
        return t;
    };
    // Each item passes its number; the Domain menu's Add Group and Add User are the Add menu's.
    EXPECT_EQ(texts(items("&Users")), (QStringList{"&Properties...=32776", "&Root Properties...=32842"}));
    EXPECT_EQ(texts(items("&Groups")), (QStringList{"&Properties...=32776"}));
    EXPECT_EQ(texts(items("&Edit")),
              (QStringList{"Cu&t\tCtrl+X=57635", "&Copy\tCtrl+C=57634", "&Paste\tCtrl+V=57637", "&Delete\tDel=32778"}));
    EXPECT_EQ(texts(items("&Domain")),
              (QStringList{"&Properties...=32776", "&Root Properties...=32842", "&Add Directory...=32817",
                           "Add &Shared Directory...=32856", "&Refresh...=32775", "Create &Index...=32818",
                           "Add &Descriptions...=32837", "&Add Group...\tCtrl+G=32808", "&Add User...\tCtrl+U=32806"}));
    // A command in several menus: one state for all its places, and its keys only once.
    const std::vector<QAction*> places = f.ui->Actions(32776);
    // The three are the &Properties... items of &Domain, &Users and &Groups; the one in &File is a
    // command of its own, 32777.
    ASSERT_EQ(places.size(), 3u);
    f.ui->SetEnabled(32776, false);
    for (QAction* a : places)
        EXPECT_FALSE(a->isEnabled());
    // The place that Action() returns is passed over because it holds the key; the copy in &Domain
    // shows Ctrl+G as text after the tab. Qt triggers neither of two enabled actions that share a
    // key in the same window.
    for (QAction* a : f.ui->Actions(32808))
        if (a != f.ui->Action(32808)) {
            EXPECT_TRUE(a->shortcuts().isEmpty()) << "a second Ctrl+G would make the key ambiguous";
        }
}

TEST(MainFrameMenus, EveryCommandHasItsMenuTextPromptShortcutsAndState)
{
    Frame f;
    for (const Expected& e : ExpectedCommands()) {
        SCOPED_TRACE(e.id);
        QAction* a = f.ui->Action(e.id);
        ASSERT_NE(a, nullptr);
        // A row without a text makes no claim about it; the rest of the row is still checked.
        if (e.text) {
            EXPECT_EQ(a->text(), QString::fromUtf8(*e.text));
        }
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(e.prompt));
        EXPECT_EQ(a->shortcuts(), e.keys) << KeysText(a->shortcuts()) << " vs " << KeysText(e.keys);
        EXPECT_EQ(a->isEnabled(), e.enabled);
        EXPECT_EQ(a->isCheckable(), e.checkable);
        if (e.menu) {
            QMenu* menu = MenuTitled(f.window, e.menu);
            ASSERT_NE(menu, nullptr) << e.menu;
            EXPECT_TRUE(menu->actions().contains(a)) << "not in " << e.menu;
        } else {
            // Keyboard only: on the window, where its shortcut reaches.
            EXPECT_TRUE(f.window.actions().contains(a));
        }
    }
}

TEST(MainFrameMenus, MenusHoldNothingElse)
{
    Frame f;
    // Two checks complete each other: known finds an item without a row, and the total finds a
    // known one that is in a menu once too often or missing.
    std::size_t inMenus = 0;
    for (QAction* top : f.window.menuBar()->actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                ++inMenus;
                bool known = false;
                // An item counts as known if it is one of the places of a command whose row names
                // a menu; a keyboard-only command turning up in a menu is therefore refused.
                for (const Expected& e : ExpectedCommands())
                    for (QAction* place : f.ui->Actions(e.id))
                        known = known || (e.menu && place == a);
                EXPECT_TRUE(known) << a->text().toStdString();
            }
    // Rows count one place per command; kMoreMenuPlaceCount adds the further places, such as &Add
    // Group... in &Domain. It has to grow when a command gets another place.
    std::size_t expected = kMoreMenuPlaceCount;
    for (const Expected& e : ExpectedCommands())
        expected += e.menu != nullptr;
    EXPECT_EQ(inMenus, expected);
    EXPECT_EQ(f.ui->Action(12345), nullptr);
}

TEST(MainFrameMenus, ViewTogglesShowOnlyTheMarkTheFrameSets)
{
    Frame f;
    for (int id : {32771, 32779, 32801, 32780, 32839}) {
        SCOPED_TRACE(id);
        QAction* a = f.ui->Action(id);
        // A checkable action flips its mark when triggered. Here the mark shall tell what the
        // frame last set, so the flip has to be undone: set on, trigger, still on; set off,
        // trigger, still off. The frame gets the number and decides.
        f.ui->SetChecked(id, true);
        EXPECT_TRUE(a->isChecked());
        // Triggering has no effect on a disabled action, so the command is enabled first.
        f.ui->SetEnabled(id, true);
        f.commands.clear();
        a->trigger();
        EXPECT_EQ(f.commands, std::vector<int>{id});
        EXPECT_TRUE(a->isChecked()) << "choosing it must not clear the mark";
        f.ui->SetChecked(id, false);
        a->trigger();
        EXPECT_FALSE(a->isChecked()) << "choosing it must not set the mark";
    }
}

TEST(MainFrameMenus, ChoosingACommandPassesItsNumber)
{
    Frame f;
    for (int id : {57665, 57664, 32851, 57667}) {
        f.commands.clear();
        f.ui->Action(id)->trigger();
        EXPECT_EQ(f.commands, std::vector<int>{id});
    }
    // A disabled command does nothing until it is enabled.
    f.commands.clear();
    f.ui->SetEnabled(32817, false);
    f.ui->Action(32817)->trigger();
    EXPECT_TRUE(f.commands.empty());
    f.ui->SetEnabled(32817, true);
    EXPECT_TRUE(f.ui->Action(32817)->isEnabled());
    f.ui->Action(32817)->trigger();
    // Exactly one number: the choice made while the command was disabled has not been kept for
    // later.
    EXPECT_EQ(f.commands, std::vector<int>{32817});
}

TEST(MainFrameMenus, ShortcutsReachTheFrameOnlyWhenEnabled)
{
    Frame f;
    f.window.show();
    f.window.activateWindow();
    // Qt matches these shortcuts in the active window, so without this wait the key clicks could
    // be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.ui->SetEnabled(57634, false);
    // Ctrl+Insert is Copy's second key, so this shows that the extra keys follow the command's
    // state as well.
    QTest::keyClick(&f.window, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(f.commands.empty());
    f.ui->SetEnabled(57634, true);
    QTest::keyClick(&f.window, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&f.window, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(&f.window, Qt::Key_F1);
    // The Edit menu is hidden while no child is active; its keys still reach the frame.
    QTest::keyClick(&f.window, Qt::Key_Delete);
    EXPECT_EQ(f.commands, (std::vector<int>{32807, 57634, 57670, 32778}));
}

TEST(MainFrameBars, ToolbarsHaveTheirTitlesAndBands)
{
    Frame f;
    QToolBar* tools = f.ui->Bar(BarId::Tools);
    QToolBar* rebar = f.ui->Bar(BarId::Rebar);
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(rebar, nullptr);
    EXPECT_EQ(tools->windowTitle(), "Tools");
    EXPECT_EQ(f.window.toolBarArea(tools), Qt::TopToolBarArea);
    EXPECT_EQ(f.window.toolBarArea(rebar), Qt::TopToolBarArea);
    EXPECT_TRUE(f.window.toolBarBreak(rebar)) << "the second toolbar is in a band of its own";
    // The buttons are the menus' actions, so they share their state.
    EXPECT_TRUE(tools->actions().contains(f.ui->Action(32784)));
    // 32784 is Kill and 32807 is Add Domain. Action() gives the very object that stands in the
    // menu, so finding the pointer in the bar is proof enough.
    EXPECT_TRUE(rebar->actions().contains(f.ui->Action(32807)));
}

TEST(MainFrameBars, EveryButtonHasAPictureOfItsOwn)
{
    Frame f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // Filled across both bars, so no picture may be used twice on either or between them.
    std::vector<std::pair<QString, QImage>> seen;
    for (BarId id : {BarId::Tools, BarId::Rebar}) {
        QToolBar* bar = f.ui->Bar(id);
        EXPECT_NE(bar->toolButtonStyle(), Qt::ToolButtonTextOnly);
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            SCOPED_TRACE(a->iconText().toStdString());
            ASSERT_FALSE(a->icon().isNull());
            // Taken at the size the bar draws. QImage compares contents, so equal pixels count as
            // the same picture even in different icons.
            const QImage image = a->icon().pixmap(bar->iconSize()).toImage();
            EXPECT_FALSE(image.isNull());
            for (const auto& [other, picture] : seen)
                EXPECT_NE(picture, image) << "the same picture as " << other.toStdString();
            seen.emplace_back(a->iconText(), image);
            // A picture, not an empty square: some of its pixels are drawn.
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0;
            // More than a fifth of the pixels must be drawn: for a 16 by 16 picture, 256 / 5 = 51,
            // so at least 52.
            EXPECT_GT(drawn, image.width() * image.height() / 5);
        }
    }
    // The fixed total also makes sure the loops had buttons to look at; it changes when a button
    // is added.
    EXPECT_EQ(seen.size(), 12u);
}

TEST(MainFrameBars, SwitchesShowAndHideTheirBarsWithoutTheFrame)
{
    Frame f;
    QToolBar* tools = f.ui->Bar(BarId::Tools);
    QToolBar* rebar = f.ui->Bar(BarId::Rebar);
    QStatusBar* status = f.window.statusBar();
    auto checked = [&](int id) { return f.ui->Action(id)->isChecked(); };
    // 59392 switches both toolbars, 59393 the status bar, 32793 the Tools bar and 32816 the Rebar.
    for (int id : {59392, 59393, 32793, 32816})
        EXPECT_TRUE(checked(id)) << id;

    f.ui->Action(32816)->trigger();
    // isHidden() is asked because the frame is not shown in this test: isVisible() would be false
    // for either bar.
    EXPECT_TRUE(rebar->isHidden());
    EXPECT_FALSE(tools->isHidden());
    EXPECT_FALSE(checked(32816));
    EXPECT_TRUE(checked(59392)) << "one toolbar is still shown";

    // With one bar still shown, 59392 is checked, so choosing it hides what is left; with none
    // shown, the next choice brings both back, including the one hidden on its own before.
    f.ui->Action(59392)->trigger();
    EXPECT_TRUE(tools->isHidden());
    EXPECT_TRUE(rebar->isHidden());
    EXPECT_FALSE(checked(59392));
    EXPECT_FALSE(checked(32793));

    f.ui->Action(59392)->trigger();
    EXPECT_FALSE(tools->isHidden());
    EXPECT_FALSE(rebar->isHidden());
    EXPECT_TRUE(checked(32793));
    EXPECT_TRUE(checked(32816));

    f.ui->Action(32793)->trigger();
    EXPECT_TRUE(tools->isHidden());
    EXPECT_FALSE(checked(32793));

    f.ui->Action(59393)->trigger();
    EXPECT_TRUE(status->isHidden());
    EXPECT_FALSE(checked(59393));
    f.ui->Action(59393)->trigger();
    EXPECT_FALSE(status->isHidden());

    // The four switches are handled inside the ui and pass no number on.
    EXPECT_TRUE(f.commands.empty());
}

TEST(MainFrameBars, WindowMenuArrangesTheChildren)
{
    Frame f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    QMdiSubWindow* a = f.mdi->addSubWindow(new QWidget);
    QMdiSubWindow* b = f.mdi->addSubWindow(new QWidget);
    a->show();
    b->show();
    // Both start on the same spot, so being apart afterwards, or offset, is the command's work.
    a->setGeometry(10, 10, 200, 150);
    b->setGeometry(10, 10, 200, 150);

    f.ui->Action(57651)->trigger();  // Tile
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    EXPECT_GT(a->width(), 200);

    f.ui->Action(57650)->trigger();  // Cascade
    EXPECT_TRUE(a->geometry().intersects(b->geometry()));
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());

    a->showMinimized();
    b->showMinimized();
    // Moved off the bottom edge and across each other, so the arranging has something to put
    // right.
    a->move(300, 40);
    b->move(310, 45);
    f.ui->Action(57649)->trigger();  // Arrange Icons
    const int bottom = f.mdi->viewport()->height();
    // QRect::bottom() is top + height - 1, so an icon resting on the edge of a viewport 400 high
    // has bottom() 399; adding 1 makes them equal.
    EXPECT_EQ(a->geometry().bottom() + 1, bottom);
    EXPECT_EQ(b->geometry().bottom() + 1, bottom);
    EXPECT_EQ(a->x(), 0);
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));

    EXPECT_TRUE(f.commands.empty());
}

TEST(MainFrameStatusBar, ClockShowsTheTimeAndMovesOn)
{
    Frame f;
    QLabel* clock = f.ui->ClockPane();
    ASSERT_NE(clock, nullptr);
    // The label can lag behind the clock between ticks, so the second before now is accepted too.
    auto isNow = [&] {
        const std::time_t now = std::time(nullptr);
        const QString text = clock->text();
        return text == QString::fromStdString(ClockText(now)) || text == QString::fromStdString(ClockText(now - 1));
    };
    EXPECT_TRUE(isNow()) << clock->text().toStdString();
    const QString first = clock->text();
    // Runs the event loop while waiting, so the label can be updated; 2500 ms leaves room for at
    // least two changes of the second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock->text() != first; }, 2500));
    EXPECT_TRUE(isNow()) << clock->text().toStdString();
    EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(clock->text()));
    EXPECT_LE(clock->width(), clock->fontMetrics().horizontalAdvance(clock->text()) + 24) << "sized to its text";
}

TEST(MainFrameStatusBar, HasTheIndicatorPanesAfterTheMessagePane)
{
    Frame f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    QLabel* clock = f.ui->ClockPane();
    // Left to right: the lock panes this platform can fill (CAP, NUM, SCRL), then the clock.
    int lastX = -1;
    for (LockKey which : {LockKey::Caps, LockKey::Num, LockKey::Scroll}) {
        QLabel* pane = f.ui->LockPane(which);
        // Platforms other than xcb get no lock panes, so the loop goes on with lastX still at -1;
        // the clock check after it then asks no more than x >= 0.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            EXPECT_EQ(pane, nullptr) << "a pane that could never show anything";
            continue;
        }
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->parentWidget(), f.window.statusBar());
        EXPECT_GT(pane->x(), lastX);
        lastX = pane->x();
    }
    EXPECT_GT(clock->x(), lastX);

    // A prompt goes to the message pane.
    QStatusTipEvent tip(f.ui->Action(32851)->statusTip());
    // Qt sends this kind of event when a menu item is highlighted, and QMainWindow answers by
    // showing the text in its status bar.
    QCoreApplication::sendEvent(&f.window, &tip);
    EXPECT_EQ(f.window.statusBar()->currentMessage(), "Clear activity log");
}

// Puts a settings store on an INI file in a temporary directory in place of the global one, so
// each test starts with nothing saved and does not write its layout into a user's settings.
class MainFrameDockState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<CSettingsStore>(m_dir.filePath("Borvane.ini").toStdString());
        SetSettingsStore(m_store.get());
    }
    // The global setting is a plain pointer to what m_store owns, so it is cleared before the
    // members are destroyed.
    void TearDown() override { SetSettingsStore(nullptr); }

    // Declared before m_store so that the store is gone before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_store;
};

TEST_F(MainFrameDockState, LayoutComesBackInTheNextWindow)
{
    {
        // The first window is destroyed at the end of this block, so what the second one shows can
        // come from the store alone.
        Frame f;
        f.window.addToolBar(Qt::LeftToolBarArea, f.ui->Bar(BarId::Tools));
        f.ui->Action(32816)->trigger();
        f.ui->Action(59393)->trigger();
        f.ui->SaveDockState();
    }
    EXPECT_FALSE(m_store->GetString("DockState", "Layout", "").empty());
    // The default of -1 tells a missing entry from the stored 0 for a hidden status bar.
    EXPECT_EQ(m_store->GetInt("DockState", "StatusBar", -1), 0);

    Frame g;
    g.ui->RestoreDockState();
    EXPECT_EQ(g.window.toolBarArea(g.ui->Bar(BarId::Tools)), Qt::LeftToolBarArea);
    EXPECT_TRUE(g.ui->Bar(BarId::Rebar)->isHidden());
    EXPECT_FALSE(g.ui->Bar(BarId::Tools)->isHidden());
    EXPECT_TRUE(g.window.statusBar()->isHidden());
    // The marks are restored with the bars: 32816 is off for the hidden Rebar, 32793 on for Tools.
    EXPECT_FALSE(g.ui->Action(32816)->isChecked());
    EXPECT_TRUE(g.ui->Action(32793)->isChecked());
    EXPECT_FALSE(g.ui->Action(59393)->isChecked());
}

TEST_F(MainFrameDockState, NothingSavedKeepsTheDefaultLayout)
{
    Frame f;
    // The store is empty here, so restoring has nothing to apply and must not take the missing
    // values for hidden bars.
    f.ui->RestoreDockState();
    EXPECT_EQ(f.window.toolBarArea(f.ui->Bar(BarId::Tools)), Qt::TopToolBarArea);
    EXPECT_FALSE(f.ui->Bar(BarId::Rebar)->isHidden());
    EXPECT_FALSE(f.window.statusBar()->isHidden());
    EXPECT_TRUE(f.ui->Action(59392)->isChecked());
}
