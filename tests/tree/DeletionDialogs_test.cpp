// The two deletion dialogs as the operator meets them: texts, the box, the list, and what
// OK and Cancel return through the prompts.
#include "tree/DeletingDialog.h"
#include "tree/DirUsageDialog.h"
#include "tree/QtDeletionPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the dialog once its modal loop has shown it.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act)
{
    // The prompts block inside the dialog's modal loop, so this must be queued before the prompt
    // is called; the zero timeout fires as soon as that loop handles events. The action is
    // captured by value because WhenShown has returned by then.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(w);
            // Other top-level widgets may exist, so both the type and the visibility decide. The
            // first match gets the action and ends the search.
            if (dialog && dialog->isVisible()) {
                act(*dialog);
                return;
            }
        }
        ADD_FAILURE() << "no dialog shown";
    });
}

// Searches nested children too and compares the whole text, so spacing and punctuation must match
// exactly.
bool HasLabel(QWidget& parent, const QString& text)
{
    for (QLabel* label : parent.findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

void Press(QDialogButtonBox* box, QDialogButtonBox::StandardButton which)
{
    // A fatal assertion leaves this function at once, so a missing button is reported without the
    // click dereferencing null.
    ASSERT_NE(box->button(which), nullptr);
    box->button(which)->click();
}

TEST(DeletionDialogs, DeletingAsksWithTheGivenLineAndReturnsTheBox)
{
    struct Case {
        bool tick;
        QDialogButtonBox::StandardButton press;
        bool confirmed;
    };
    const Case cases[] = {
        {false, QDialogButtonBox::Ok, true},
        {true, QDialogButtonBox::Ok, true},
        {true, QDialogButtonBox::Cancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tick " << c.tick << " ok " << c.confirmed);
        // These checks run inside the ConfirmDeletion call below, while the dialog is open.
        // Pressing a button at the end is what lets that call return.
        WhenShown<CDeletingDialog>([c](CDeletingDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Deleting");
            EXPECT_EQ(d.FirstLine()->text(), "Delete file(s).");
            EXPECT_TRUE(HasLabel(d, "Are you really sure?"));
            EXPECT_EQ(d.PhysicalFilesBox()->text(), "&Delete physical files");
            // Holds in the third case as well, after the second ticked its box: a tick does not
            // carry over to the next dialog.
            EXPECT_FALSE(d.PhysicalFilesBox()->isChecked());
            QImage icon;
            // Images of different formats compare unequal, so both sides are brought to ARGB32;
            // otherwise the inequality below could hold without any pixel differing.
            for (QLabel* label : d.findChildren<QLabel*>())
                if (!label->pixmap().isNull())
                    icon = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(icon.isNull());
            // The program's own warning sign, at the size the style gives message pictures.
            const int size = d.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &d);
            // Equal sizes matter for the same reason: a mere size difference would also satisfy
            // the inequality.
            EXPECT_EQ(icon.size(), QSize(size, size));
            const QImage theirs =
                d.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &d).pixmap(size, size).toImage();
            EXPECT_NE(icon, theirs.convertToFormat(QImage::Format_ARGB32));
            d.PhysicalFilesBox()->setChecked(c.tick);
            Press(d.Buttons(), c.press);
        });
        CQtDeletionPrompts prompts;
        const DeletionConfirmation answer = prompts.ConfirmDeletion("Delete file(s).");
        EXPECT_EQ(answer.confirmed, c.confirmed);
        // The box counts only after OK. The third case ticks it and cancels, so just the refusal
        // is compared.
        if (c.confirmed) {
            EXPECT_EQ(answer.deletePhysicalFiles, c.tick);
        }
    }
}

TEST(DeletionDialogs, DirectoriesInUseListsEachLinkWithItsOwner)
{
    const std::vector<LinkInUse> links{{"deep-link", "bob"}, {"mirror", "carol"}};
    for (auto press : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        WhenShown<CDirUsageDialog>([press](CDirUsageDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Directories in Use");
            EXPECT_TRUE(HasLabel(d, "The following directory or directories are in use in the directory selected "
                                    "for deletion.  Delete the links?"));
            QTreeWidget* list = d.LinkList();
            ASSERT_EQ(list->columnCount(), 2);
            EXPECT_EQ(list->headerItem()->text(0), "Name");
            EXPECT_EQ(list->headerItem()->text(1), "User");
            EXPECT_EQ(list->columnWidth(0), 100);
            EXPECT_EQ(list->columnWidth(1), 100);
            // Fatal because topLevelItem returns null past the last row, and the following lines
            // dereference it. Rows are expected in the order of the links passed in.
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->topLevelItem(0)->text(0), "deep-link");
            EXPECT_EQ(list->topLevelItem(0)->text(1), "bob");
            EXPECT_EQ(list->topLevelItem(1)->text(0), "mirror");
            EXPECT_EQ(list->topLevelItem(1)->text(1), "carol");
            Press(d.Buttons(), press);
        });
        CQtDeletionPrompts prompts;
        // OK must give true and Cancel false for the same two links.
        EXPECT_EQ(prompts.ConfirmLinksInUse(links), press == QDialogButtonBox::Ok);
    }
}

}  // namespace
