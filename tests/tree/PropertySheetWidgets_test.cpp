// The property sheets and choosers as the operator meets them on the offscreen platform:
// captions, pages, which fields each type shows, limits, and what OK gives back.
#include "accounts/LimitedTextEdit.h"
#include "platform/Operator.h"
#include "tree/ChooserLists.h"
#include "tree/DomainBlock.h"
#include "tree/DomainPages.h"
#include "tree/DomainSheet.h"
#include "tree/FilePages.h"
#include "tree/FileProp.h"
#include "tree/PickDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Builds the property sheets, their pages and the pick dialog from plain values and works them
// through text, clicks and simulated keys, without a database. A sheet is filled by its
// constructor, changed through its page accessors and read back with Values(), so the tests
// compare what went in with what comes out. The user, group and folder choosers are passed in as
// functions, which lets a button be clicked without opening another dialog. Limits are tried by
// setting text, typing and inserting, since each takes a different way into the edit.
QStringList TabTexts(QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

EntrySheetValues Entry(EntryType type, const std::string& name)
{
    EntrySheetValues v;
    v.type = type;
    v.name = name;
    v.title = "title";
    // Only a plain directory gets a path; the root directory gets an empty one, like files and
    // links.
    v.path = type == EntryType::Directory ? "/srv/ftp/pub" : "";
    v.size = 1234;
    v.downloads = 7;
    v.ownerLogin = "alice";
    v.groupName = "staff";
    v.linkTarget = type == EntryType::Link ? "alice//pub" : "";
    // Just two of the nine bits are on, so a test can tell a cleared bit from one that was not set
    // before.
    v.permissions.userRead = true;
    v.permissions.otherExecute = true;
    return v;
}

// Visible as far as the page decides: the sheet itself is never shown here.
bool Shown(QWidget* w)
{
    // isVisible() would be false throughout, as the window is not open; isVisibleTo() asks whether
    // the widget would show if it were. A null pointer counts as hidden, so a field that a page
    // does not create needs no special case.
    return w && w->isVisibleTo(w->window());
}

TEST(FilePropWidgets, CaptionPagesAndTheFieldsEachTypeShows)
{
    CConsoleOperator op;
    struct Case {
        EntryType type;
        const char* name;
        const char* caption;
        const char* heading;
        const char* typeText;
        bool nameShown, pathShown, linkShown, rootLabelShown;
        const char* size;
    };
    const Case cases[] = {
        {EntryType::File, "a.txt", "a.txt", "a.txt", "File", true, false, false, false, "1234"},
        {EntryType::Directory, "pub", "pub", "pub", "Directory", true, true, false, false, "n/a"},
        {EntryType::Link, "to-pub", "to-pub", "to-pub", "Link", true, false, true, false, "n/a"},
        {EntryType::RootDirectory, "", "Root (/)", "/", "Root Directory", false, false, false, true, "n/a"},
    };
    for (const Case& c : cases) {
        CFileProp sheet(op, Entry(c.type, c.name));
        SCOPED_TRACE(c.typeText);
        EXPECT_EQ(sheet.windowTitle(), c.caption);
        EXPECT_EQ(TabTexts(sheet.Pages()), (QStringList{"General", "Security", "Description"}));
        EXPECT_EQ(sheet.Buttons()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        CFileGeneral* general = sheet.General();
        EXPECT_EQ(general->findChild<QLabel*>("Type")->text(), c.typeText);
        EXPECT_FALSE(general->findChild<QLabel*>("Icon")->pixmap().isNull());
        EXPECT_EQ(Shown(general->findChild<QLineEdit*>("Name")), c.nameShown);
        EXPECT_EQ(Shown(general->findChild<QLineEdit*>("Title")), c.nameShown);
        EXPECT_EQ(Shown(general->findChild<QLineEdit*>("Path")), c.pathShown);
        EXPECT_EQ(Shown(general->findChild<QPushButton*>("Browse")), c.pathShown);
        EXPECT_EQ(Shown(general->Value("Link to:")), c.linkShown);
        EXPECT_EQ(Shown(general->findChild<QLabel*>("RootLabel")), c.rootLabelShown);
        if (c.linkShown) {
            EXPECT_EQ(general->Value("Link to:")->text(), "alice//pub");
        }
        EXPECT_EQ(general->Value("Size:")->text(), c.size);
        EXPECT_EQ(general->Value("Downloads:")->text(), "7");
        for (const char* date : {"Last Write:", "Creation:", "Last Read:"})
            EXPECT_FALSE(general->Value(date)->text().isEmpty()) << date;
        EXPECT_EQ(general->findChild<QLineEdit*>("Title")->maxLength(), 100);
        EXPECT_EQ(sheet.Security()->findChild<QLabel*>("Heading")->text(), c.heading);
        EXPECT_EQ(sheet.Security()->findChild<QLabel*>("Owner")->text(), "alice");
        EXPECT_EQ(sheet.Security()->findChild<QLabel*>("Group")->text(), "staff");
    }
}

// Share of the picture's pixels that are drawn (not transparent).
double Covered(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    return double(drawn) / (image.width() * image.height());
}

TEST(FilePropWidgets, EachTypeShowsItsOwnDrawnPictureAtTheLargeIconSize)
{
    CConsoleOperator op;
    const EntryType types[] = {EntryType::File, EntryType::Directory, EntryType::Link, EntryType::RootDirectory};
    const QStyle::StandardPixmap styles[] = {QStyle::SP_FileIcon, QStyle::SP_DirIcon, QStyle::SP_DirLinkIcon,
                                             QStyle::SP_DriveHDIcon};
    std::vector<QImage> pictures;
    for (std::size_t i = 0; i < std::size(types); ++i) {
        CFileProp sheet(op, Entry(types[i], "x"));
        CFileGeneral* general = sheet.General();
        const int size = general->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, general);
        const QImage image =
            general->findChild<QLabel*>("Icon")->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        SCOPED_TRACE(i);
        EXPECT_EQ(image.size(), QSize(size, size));
        // A picture, not a blank or a filled square.
        EXPECT_GT(Covered(image), 0.2);
        EXPECT_LT(Covered(image), 0.95);
        const QImage theirs = general->style()->standardIcon(styles[i], nullptr, general).pixmap(size, size).toImage();
        EXPECT_NE(image, theirs.convertToFormat(QImage::Format_ARGB32));
        for (const QImage& other : pictures)
            EXPECT_NE(image, other);
        pictures.push_back(image);
    }
}

TEST(FilePropWidgets, EditsComeBackAndShownOnlyFieldsDoNot)
{
    CConsoleOperator op;
    CFileProp sheet(op, Entry(EntryType::Directory, "pub"));
    CFileGeneral* general = sheet.General();
    general->findChild<QLineEdit*>("Name")->setText("public");
    general->findChild<QLineEdit*>("Title")->setText(QString(150, 'x'));  // typed beyond the limit
    QTest::keyClicks(general->findChild<QLineEdit*>("Title"), "more");
    CFileSecurity* security = sheet.Security();
    security->Bit("User Access", "Can Read")->setChecked(false);
    security->Bit("Group Access", "Can Write")->setChecked(true);
    security->Bit("Other Access", "Execute")->setChecked(false);
    security->SetChoosers({[](std::int32_t domain) { return domain == 0 ? 41 : 0; },
                           [](std::int32_t) { return 0; },  // the group chooser cancelled
                           [](std::int32_t id) { return "user" + std::to_string(id); },
                           [](std::int32_t) { return std::string("never asked"); }});
    security->findChild<QPushButton*>("UserButton")->click();
    security->findChild<QPushButton*>("GroupButton")->click();

    const EntrySheetValues v = sheet.Values();
    EXPECT_EQ(v.name, "public");
    EXPECT_EQ(v.title, std::string(100, 'x'));
    EXPECT_EQ(v.userId, 41);
    EXPECT_EQ(security->findChild<QLabel*>("Owner")->text(), "user41");
    EXPECT_EQ(v.groupId, 0);
    EXPECT_EQ(security->findChild<QLabel*>("Group")->text(), "staff");
    EntryPermissions expected;
    expected.groupWrite = true;
    EXPECT_EQ(v.permissions, expected);
    EXPECT_EQ(v.size, 1234);
}

TEST(FilePropWidgets, DescriptionTakesNoMoreThanItsColumnHolds)
{
    CConsoleOperator op;
    CFileProp sheet(op, Entry(EntryType::File, "a.txt"));
    QPlainTextEdit* edit = sheet.Description()->findChild<QPlainTextEdit*>("Description");
    edit->setPlainText(QString(250, 'd'));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "0123456789");
    EXPECT_EQ(edit->toPlainText().toStdString(), std::string(250, 'd') + "01234");
    edit->insertPlainText("pasted past the end");
    EXPECT_EQ(sheet.Values().description, std::string(250, 'd') + "01234");
}

TEST(FilePropWidgets, BrowseSetsPathAndNameFromTheChosenFolder)
{
    CConsoleOperator op;
    struct Case {
        const char* chosen;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/srv/music", "/srv/music", "music"}, {"/", "/", "New"}, {"", "/srv/ftp/pub", "pub"},  // nothing chosen
    };
    for (const Case& c : cases) {
        CFileProp sheet(op, Entry(EntryType::Directory, "pub"));
        sheet.General()->SetFolderChooser([&] { return std::string(c.chosen); });
        EXPECT_EQ(sheet.General()->findChild<QPushButton*>("Browse")->text(), "...");
        sheet.General()->findChild<QPushButton*>("Browse")->click();
        EXPECT_EQ(sheet.Values().path, c.path);
        EXPECT_EQ(sheet.Values().name, c.name);
    }
}

TEST(DomainSheetWidgets, CaptionPagesLimitsAndValues)
{
    CConsoleOperator op;
    DomainSheetValues values;
    values.id = 5;
    values.name = "alpha";
    values.ip = "10.0.0.1";
    values.motd = "hello";
    values.textHeader = "head";
    values.rules = {ParseRuleText("Block\t10.*.*.*")};
    CDomainSheet sheet(op, values);
    EXPECT_EQ(sheet.windowTitle(), "alpha");
    EXPECT_EQ(TabTexts(sheet.Pages()), (QStringList{"General", "MOTD", "Text Index", "Blocking"}));
    EXPECT_EQ(sheet.Buttons()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(sheet.General()->findChild<QLineEdit*>("Name")->maxLength(), 50);
    EXPECT_EQ(sheet.General()->findChild<QLineEdit*>("Ip")->text(), "10.0.0.1");
    EXPECT_EQ(sheet.Blocking()->RuleTexts(), std::vector<std::string>{"Block\t10.*.*.*"});
    for (const char* label : {"Name", "IP Address", "Message of the Day", "Header for text based indexes",
                              "Footer for text based indexes"}) {
        bool found = false;
        for (QLabel* l : sheet.findChildren<QLabel*>())
            found = found || l->text() == label;
        EXPECT_TRUE(found) << label;
    }

    struct Limit {
        CLimitedTextEdit* edit;
        int limit;
    };
    for (const Limit& l : {Limit{sheet.Motd()->Edit(), 2048}, Limit{sheet.TextIndex()->HeaderEdit(), 512},
                           Limit{sheet.TextIndex()->FooterEdit(), 512}}) {
        l.edit->setPlainText(QString(l.limit - 2, 'a'));
        l.edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(l.edit, "bcdef");
        EXPECT_EQ(l.edit->toPlainText(), QString(l.limit - 2, 'a') + "bc");
        l.edit->insertPlainText("more pasted");
        EXPECT_EQ(l.edit->toPlainText().size(), l.limit);
    }

    sheet.General()->findChild<QLineEdit*>("Name")->setText("gamma");
    DomainSheetValues edited = sheet.Values();
    EXPECT_EQ(edited.name, "gamma");
    EXPECT_EQ(edited.id, 5);
    EXPECT_EQ(edited.motd.size(), 2048u);
    EXPECT_FALSE(edited.rulesShown);  // the Blocking page was never opened

    sheet.Pages()->setCurrentWidget(sheet.Blocking());
    sheet.Blocking()->PatternEdit()->setText("192.168.1.*");
    sheet.Blocking()->Button("&Admit-->")->click();
    edited = sheet.Values();
    EXPECT_TRUE(edited.rulesShown);
    ASSERT_EQ(edited.rules.size(), 2u);
    EXPECT_EQ(RuleText(edited.rules[1]), "Allow\t192.168.1.*");
}

TEST(PickDialogWidgets, ColumnsRowsAndTheFirstSelectedId)
{
    // Each row is an id and the texts of the two columns; carol's empty second text is allowed.
    const std::vector<ChooserRow> rows = {{11, "alice", "staff"}, {12, "bob", "staff"}, {13, "carol", ""}};
    CPickDialog dialog("Select User", {"Name", 90}, {"Group", 80}, rows);
    EXPECT_EQ(dialog.windowTitle(), "Select User");
    QTreeWidget* list = dialog.List();
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(list->headerItem()->text(1), "Group");
    EXPECT_EQ(list->columnWidth(0), 90);
    EXPECT_EQ(list->columnWidth(1), 80);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "bob");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "staff");

    // Without a selection the answer is 0, which none of the rows uses as an id.
    EXPECT_EQ(dialog.SelectedId(), 0);
    // Carol (13) is selected first and bob (12) after her; the answer is 12, the one higher in the
    // list and not the one picked first.
    list->topLevelItem(2)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dialog.SelectedId(), 12);

    CPickDialog groups("Select Group", {"Name", 70}, {"Comment", 120}, {});
    EXPECT_EQ(groups.List()->headerItem()->text(1), "Comment");
    EXPECT_EQ(groups.List()->columnWidth(0), 70);
    EXPECT_EQ(groups.List()->columnWidth(1), 120);
    // With no rows there is nothing to select, and the answer is again 0.
    EXPECT_EQ(groups.SelectedId(), 0);
}

}  // namespace
