// The reports' options: which selected node each report keeps to and when its option is
// offered, and the options window with its name limit, its boxes and its full texts.
#include "upkeep/ReportCommands.h"
#include "upkeep/ReportOptionsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each row pairs a report kind with one selected node and checks both halves of the rule:
// ReportOptionsFor offers the option, and ScopeOf passes the node's id on. A kind that does not
// take the node gives an all-zero scope even when the choice says checked, as for Users with user
// 7.
TEST(ReportOptions, EachReportKeepsOnlyToTheKindsItTakes)
{
    // The four ids differ, so an id that lands in the wrong field of the scope fails the
    // comparison.
    const SelectedNodes domain{5, 0, 0, 0}, group{0, 6, 0, 0}, user{0, 0, 7, 0}, directory{0, 0, 0, 8}, none{};
    struct Case {
        ReportKind kind;
        SelectedNodes selected;
        bool offered;
        ReportScope scope;  // with the option checked
    } cases[] = {
        {ReportKind::Users, domain, true, {5, 0, 0, 0}},
        {ReportKind::Users, user, false, {}},
        {ReportKind::Users, directory, false, {}},
        {ReportKind::Files, domain, true, {5, 0, 0, 0}},
        {ReportKind::Files, group, false, {}},
        {ReportKind::Files, user, true, {0, 0, 7, 0}},
        {ReportKind::Files, directory, true, {0, 0, 0, 8}},
        {ReportKind::Tree, group, true, {0, 6, 0, 0}},
        {ReportKind::Tree, directory, true, {0, 0, 0, 8}},
        {ReportKind::Log, group, true, {0, 6, 0, 0}},
        {ReportKind::Log, directory, false, {}},
        {ReportKind::Log, none, false, {}},
    };
    for (const Case& c : cases) {
        // c refers into the array, so the pointer difference is the index of the failing row.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(ReportOptionsFor(c.kind, c.selected).selectionEnabled, c.offered);
        // The choice holds the file name, then selectedOnly, then summariesOnly.
        const ReportScope checked = ScopeOf(c.kind, c.selected, {"r.txt", true, false});
        EXPECT_EQ(checked.domain, c.scope.domain);
        EXPECT_EQ(checked.group, c.scope.group);
        EXPECT_EQ(checked.user, c.scope.user);
        EXPECT_EQ(checked.directory, c.scope.directory);
        const ReportScope unchecked = ScopeOf(c.kind, c.selected, {"r.txt", false, false});
        // The ids are zero or positive, so a zero sum means that all four are zero.
        EXPECT_EQ(unchecked.domain + unchecked.group + unchecked.user + unchecked.directory, 0);
    }
    // Only the file report has summaries.
    EXPECT_TRUE(ScopeOf(ReportKind::Files, none, {"r.txt", false, true}).summariesOnly);
    // The box is checked here too, but the tree report's scope drops it.
    EXPECT_FALSE(ScopeOf(ReportKind::Tree, none, {"r.txt", false, true}).summariesOnly);
}

TEST(ReportOptions, TheWindowHasItsTextsLimitAndBoxes)
{
    struct Case {
        ReportKind kind;
        const char* title;
        const char* name;
        int limit;  // 0: none
        const char* selection;
    } cases[] = {
        {ReportKind::Users, "User Report", "User Report.txt", 128, "&Selected Domain Only"},
        {ReportKind::Files, "File Report", "File Report.txt", 50, "&Selected Entry Only"},
        {ReportKind::Tree, "Directory Tree Report", "Tree Report.txt", 50, "&Selected Entry Only"},
        {ReportKind::Log, "Log Report", "Log Report.txt", 0, "&Selected Entry Only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // With no node selected, the selection box must be disabled for each of the four kinds.
        CReportOptionsDialog dialog(ReportOptionsFor(c.kind, SelectedNodes{}));
        // Until the window is shown, isVisible is false for its children and the layout has not
        // given them their final widths.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("output")->text(), c.name);
        EXPECT_EQ(dialog.findChild<QCheckBox*>("selectedOnly")->text(), c.selection);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("selectedOnly")->isEnabled()) << "no node selected";
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("selectedOnly")->isChecked());
        EXPECT_EQ(dialog.findChild<QCheckBox*>("summariesOnly")->isVisible(), c.kind == ReportKind::Files);
        // A name is cut at the report's limit as it is typed; the folder before it is not.
        dialog.findChild<QLineEdit*>("output")->clear();
        // Key events take the same way as typing. 200 characters exceed the largest limit, 128, so
        // each limit has to cut.
        QTest::keyClicks(dialog.findChild<QLineEdit*>("output"), QString(200, 'x'));
        EXPECT_EQ(dialog.findChild<QLineEdit*>("output")->text().size(), c.limit ? c.limit : 200);
        // The folder has 76 characters, more than the limit of 50. A limit counted over the whole
        // text would leave no room for a name.
        const QString folder = "/home/operator/" + QString(60, 'f') + "/";
        dialog.findChild<QLineEdit*>("output")->setText(folder);
        // Puts the cursor at the end without selecting, so the typed name follows the folder
        // instead of replacing it.
        dialog.findChild<QLineEdit*>("output")->end(false);
        QTest::keyClicks(dialog.findChild<QLineEdit*>("output"), QString(200, 'y'));
        EXPECT_EQ(dialog.findChild<QLineEdit*>("output")->text(), folder + QString(c.limit ? c.limit : 200, 'y'));
        // Nothing is cut: every text fits its control.
        for (QAbstractButton* box : {static_cast<QAbstractButton*>(dialog.findChild<QCheckBox*>("selectedOnly")),
                                     static_cast<QAbstractButton*>(dialog.findChild<QCheckBox*>("summariesOnly"))})
            if (box->isVisible()) {
                // A control narrower than its size hint would clip its text; a hidden box is
                // passed over because only shown ones matter here.
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            }
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // Offered and checked: the choice says so; the summaries box when the file report shows it.
    ReportOptionsRequest files = ReportOptionsFor(ReportKind::Files, SelectedNodes{0, 0, 0, 8});
    // The file report takes a directory, so node 8 enables the box that was disabled above.
    CReportOptionsDialog dialog(files);
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("selectedOnly")->isEnabled());
    dialog.findChild<QCheckBox*>("selectedOnly")->setChecked(true);
    dialog.findChild<QCheckBox*>("summariesOnly")->setChecked(true);
    dialog.findChild<QLineEdit*>("output")->setText("out.txt");
    // Choice reads the controls as they stand; the dialog has been neither shown nor accepted.
    const ReportOptionsChoice choice = dialog.Choice();
    EXPECT_EQ(choice.fileName, "out.txt");
    EXPECT_TRUE(choice.selectedOnly);
    EXPECT_TRUE(choice.summariesOnly);
}

}  // namespace
