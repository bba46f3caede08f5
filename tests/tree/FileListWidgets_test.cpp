// The file list pane and "Security Settings" on the offscreen platform: headings, widths kept
// in the settings store, the rows' texts and alignment, heading clicks, the context menu, and
// what the dialog's boxes give back.
#include "platform/SettingsStore.h"
#include "tests/tree/DeletionFixture.h"
#include "tests/tree/ScriptedFileListChoices.h"
#include "tests/tree/ScriptedPropertySheets.h"
#include "tests/tree/TempFolder.h"
#include "tree/DirList.h"
#include "tree/FileListCommandIds.h"
#include "tree/SecurityDialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the file list pane and the security dialog as real widgets and reads the results back
// from their items, header and menus. The fixture builds one CFileList on scripted sheets, prompts
// and choices, and the pane test wraps it in a CDirList with a settings file in a temporary
// folder. Commands, header signals and key presses go in through the pane; row order, selection
// and menu state must then agree. Saved widths are written before the pane is built and read again
// after its scope ends. The dialog test works without the list or a database.
QStringList ColumnTexts(QTreeWidget& tree, int column)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts << tree.topLevelItem(i)->text(column);
    return texts;
}

class FileListWidgetTest : public DeletionTest {
protected:
    CScriptedPropertySheets sheets;
    CScriptedFileListChoices choices;
    // Members are constructed in declaration order, so sheets and choices must stand above the
    // list that is given them.
    CFileList list{op, sheets, prompts, choices};
    CTempFolder folder;
    // Needs folder to be declared earlier, since its path is asked for here.
    CSettingsStore settings{folder.Path() + "/settings.ini"};
};

TEST_P(FileListWidgetTest, ColumnsRowsAndHeadingClicks)
{
    const DomainWorld w = BuildDomain("alpha");
    // Size 9000 against the 10 of readme.txt makes the order by size the opposite of the order by
    // name.
    const std::int32_t big = AddEntry(w.domain, w.alice, w.staff, w.docs, "Big.bin", false, 9000);
    {
        CDBFile f;
        ASSERT_TRUE(f.OpenById(big));
        f.Edit();
        // With the user read bit already there, these two give "rw/r-/--", while readme.txt stays
        // "r-/--/--".
        f.m_UserWrite = true;
        f.m_GroupRead = true;
        f.m_Title = "large";
        f.Update();
    }
    // Has to be written before the pane is constructed; the key ends in the column index, here 6
    // for "Comment".
    settings.WriteInt("Position", "FileInfo6", 321);
    {
        // The block ends the pane before the settings are read below, so a width stored as late as
        // its destruction still counts.
        CDirList pane(list, settings);
        EXPECT_EQ(pane.selectionMode(), QAbstractItemView::ExtendedSelection);
        const QStringList headings = {"Name", "Size", "Date", "Flags U/G/O", "Group", "Owner", "Comment"};
        ASSERT_EQ(pane.columnCount(), 7);
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(pane.headerItem()->text(c), headings[c]);
        // The defaults, or wider where this font's heading or date would not fit; a saved width as saved.
        const int widths[] = {110, 60, 100, 50, 70, 70, 321};
        for (int c = 0; c < 7; ++c) {
            EXPECT_GE(pane.columnWidth(c), widths[c]) << c;
            EXPECT_GE(pane.columnWidth(c), pane.fontMetrics().horizontalAdvance(headings[c])) << "heading cut: " << c;
            // Date and "Flags U/G/O" may be widened by the font, so they get only the lower
            // bounds; the others must match exactly, such as "Size" at 60.
            if (c != 2 && c != 3) {
                EXPECT_EQ(pane.columnWidth(c), widths[c]) << c;
            }
        }
        EXPECT_EQ(pane.columnWidth(6), 321);

        pane.ShowDirectory(w.docs);
        // No date is cut either.
        EXPECT_GE(pane.columnWidth(2), pane.fontMetrics().horizontalAdvance(pane.topLevelItem(0)->text(2)));
        EXPECT_EQ(ColumnTexts(pane, 0), (QStringList{"Big.bin", "readme.txt"}));
        EXPECT_EQ(ColumnTexts(pane, 1), (QStringList{"9000", "10"}));
        EXPECT_EQ(ColumnTexts(pane, 3), (QStringList{"rw/r-/--", "r-/--/--"}));
        EXPECT_EQ(ColumnTexts(pane, 4), (QStringList{"staff", "staff"}));
        EXPECT_EQ(ColumnTexts(pane, 5), (QStringList{"alice", "alice"}));
        EXPECT_EQ(ColumnTexts(pane, 6), (QStringList{"large", ""}));
        // The value holds horizontal and vertical flags together, so only the right-align bit is
        // tested.
        EXPECT_TRUE(pane.topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
        EXPECT_FALSE(pane.topLevelItem(0)->textAlignment(0) & Qt::AlignRight);

        // "By &Size", then a click on "Size" turns it descending; the selection follows its row.
        pane.OnCommand(FileListCommand::BySize);
        EXPECT_EQ(ColumnTexts(pane, 0), (QStringList{"readme.txt", "Big.bin"}));
        // This selects readme.txt at row 0; after the reversal the same file must be selected at
        // row 1.
        pane.topLevelItem(0)->setSelected(true);
        // Section 1 is already the sort column, so the signal reverses the order instead of
        // choosing a new one.
        emit pane.header()->sectionClicked(1);
        EXPECT_EQ(ColumnTexts(pane, 0), (QStringList{"Big.bin", "readme.txt"}));
        EXPECT_EQ(pane.SelectedRows(), std::vector<int>{1});

        QMenu menu;
        pane.FillContextMenu(menu);
        // Fatal on a mismatch, because the lines below index the three actions.
        ASSERT_EQ(menu.actions().size(), 3);
        EXPECT_EQ(menu.actions()[0]->text(), "&Properties");
        EXPECT_EQ(menu.actions()[1]->text(), "&Delete");
        QMenu* sort = menu.actions()[2]->menu();
        ASSERT_NE(sort, nullptr);
        EXPECT_EQ(menu.actions()[2]->text(), "Sort");
        QStringList items, checked;
        for (QAction* a : sort->actions()) {
            items << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        EXPECT_EQ(items, (QStringList{"By &Name", "By &Size", "By &Date", "By &Group", "By &Owner", "By &Comment",
                                      "&Reverse"}));
        // "By &Size" comes from the command and "&Reverse" from the heading click, so both routes
        // share one sort state.
        EXPECT_EQ(checked, (QStringList{"By &Size", "&Reverse"}));

        // Enter opens the sheet of the selected row.
        QTest::keyClick(&pane, Qt::Key_Return);
        ASSERT_EQ(sheets.entryShown.size(), 1u);
        EXPECT_EQ(sheets.entryShown[0].name, "readme.txt");

        // 77 is below the default of 110, so finding it in the settings cannot be mistaken for the
        // default.
        pane.setColumnWidth(0, 77);
    }
    EXPECT_EQ(settings.GetInt("Position", "FileInfo0", 0), 77);
    EXPECT_EQ(settings.GetInt("Position", "FileInfo6", 0), 321);
}

INSTANTIATE_ON_BOTH_ENGINES(FileListWidgetTest);

TEST(SecurityDialogWidgets, BoxesStartGreyAndGiveBackOnlyWhatWasSet)
{
    CSecurityDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Security Settings");
    const QStringList bits = {"Read", "Write", "Execute"};
    // Boxes run in threes for user, group and other: i / 3 is the class and i % 3 the bit, so box
    // 7 is Write for other.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(dialog.Box(i)->isTristate());
        EXPECT_EQ(dialog.Box(i)->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dialog.Box(i)->text(), bits[i % 3]);
    }
    bool note = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        note |= label->text() == "Note: Grayed security settings will remain unchanged.";
    EXPECT_TRUE(note);
    // A grey box leaves its entry empty, so an untouched dialog asks for no change at all.
    EXPECT_EQ(dialog.Change(), SecurityChange{});

    dialog.Box(7)->setCheckState(Qt::Checked);
    // Unchecked is a request to clear the bit and gives false, which differs from the empty entry
    // of a grey box.
    dialog.Box(0)->setCheckState(Qt::Unchecked);
    SecurityChange expected;
    expected[7] = true;
    expected[0] = false;
    EXPECT_EQ(dialog.Change(), expected);
}

}  // namespace
