// The "Group Settings" window on the offscreen platform: the SITE page is filled only when
// opened, shows the Help of the focused entry, and hands back its selection.
#include "accounts/GroupSettings.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

SitePage Page()
{
    // The ids 3, 9, 5 follow neither the rows nor their own order, so a mix-up of row and id would
    // show. The granted 9 is in row 1.
    return {{{3, "ALIAS", "Alias help"}, {9, "MSG", "Console message"}, {5, "WHO", "Who is on"}}, {9}};
}

TEST(GroupSettingsWindow, SitePageNeverOpenedHandsOverNothing)
{
    int opened = 0;
    // Counts how often the window asks for the page; building the window must not ask.
    CGroupSettingsDialog d({"web", "team"}, [&] {
        ++opened;
        return Page();
    });
    EXPECT_EQ(d.windowTitle(), "Group Settings");
    EXPECT_EQ(d.Pages()->tabText(0), "  General  ");
    EXPECT_EQ(d.Pages()->tabText(1), "SITE Commands");
    EXPECT_EQ(d.findChild<QLineEdit*>("name")->maxLength(), 20);
    EXPECT_EQ(d.findChild<QLineEdit*>("comment")->maxLength(), 80);
    d.findChild<QLineEdit*>("comment")->setText("new");
    const GroupSheetResult r = d.Result();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(r.values.name, "web");
    EXPECT_EQ(r.values.comment, "new");
    // No value means the page was not opened, and is different from an empty selection, which
    // takes all rights away.
    EXPECT_FALSE(r.site.has_value());
}

TEST(GroupSettingsWindow, SitePageShowsGrantedAndHelpAndHandsBackTheSelection)
{
    int opened = 0;
    CGroupSettingsDialog d({"web", ""}, [&] {
        ++opened;
        return Page();
    });
    d.Pages()->setCurrentIndex(1);
    // Leaving and returning must not fill the page again, since that would undo a selection
    // already made.
    d.Pages()->setCurrentIndex(0);
    d.Pages()->setCurrentIndex(1);
    EXPECT_EQ(opened, 1) << "filled once";
    QListWidget* list = d.Commands();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "ALIAS");
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());
    // The current row and the selected rows are separate: row 0 is current and gives the help,
    // though row 1 is the one selected.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(d.Help()->toPlainText(), "Alias help");
    EXPECT_TRUE(d.Help()->isReadOnly());
    EXPECT_EQ(d.Result().site, std::vector<std::int32_t>{9}) << "opened and unchanged";

    // The Select flag adds row 2 to the selection instead of replacing it, so 9 stays and the ids
    // come back in row order.
    list->setCurrentRow(2, QItemSelectionModel::Select);
    EXPECT_EQ(d.Help()->toPlainText(), "Who is on");
    EXPECT_EQ(d.Result().site, (std::vector<std::int32_t>{9, 5}));
    list->clearSelection();
    EXPECT_EQ(d.Result().site, std::vector<std::int32_t>{});
}

}  // namespace
