// The "User Settings" window on the offscreen platform: what it shows, what it gives back,
// and the checks that keep it open.
#include "accounts/PasswordField.h"
#include "accounts/SheetLimits.h"
#include "accounts/UserSettings.h"
#include "tests/accounts/AccountsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets a fresh fixture and builds its dialogs from Sample(), so edits in one dialog do
// not reach another; what op has recorded does carry over between the dialogs of one test.
class UserSettingsWindow : public ::testing::Test {
protected:
    // A sheet that passes the dialog's checks, so a refusal comes from the one field a test
    // changes. groupIndex is a position in groups, not an id: 1 picks {9, "web"}. uploads sits on
    // the largest value accepted, and password holds the placeholder, not a password.
    static UserSheetValues Sample()
    {
        UserSheetValues v;
        v.login = "bob";
        v.password = PasswordPlaceholder();
        v.groups = {{7, "system"}, {9, "web"}};
        v.groupIndex = 1;
        v.lastOn = "01/01/70 00:00:00";
        v.maxUsers = 3;
        v.uploads = 2147483647u;
        v.ratio = 10;
        v.city = "Oslo";
        v.notes = "n";
        return v;
    }
    // Looks a child up by object name and type. A miss is reported but does not end the test, and
    // null is returned, so the name and W must match the dialog's widget.
    template <class W>
    static W* Find(QWidget& d, const char* name)
    {
        W* w = d.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    CAccountsOperator op;
};

TEST_F(UserSettingsWindow, ShowsThePagesAndGivesBackWhatIsUnchanged)
{
    CUserSettingsDialog d(op, Sample());
    EXPECT_EQ(d.windowTitle(), "User Settings");
    QStringList captions;
    for (int i = 0; i < d.Pages()->count(); ++i)
        captions << d.Pages()->tabText(i);
    // The comparison takes in order and spacing, such as the blanks around Notes. The page numbers
    // in the refusal test below are positions in this order: 0 is Connection, 1 is File Limits.
    EXPECT_EQ(captions, (QStringList{"Connection", "File Limits", "Accounting", "Login Message", "   Notes     "}));
    EXPECT_EQ(Find<QLineEdit>(d, "password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Find<QComboBox>(d, "group")->currentText(), "web");
    EXPECT_EQ(Find<QLabel>(d, "lastOn")->text(), "01/01/70 00:00:00");
    EXPECT_EQ(Find<QSpinBox>(d, "maxUsers")->maximum(), 255);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const UserSheetValues v = d.Values();
    EXPECT_EQ(v.password, PasswordPlaceholder()) << "an untouched field keeps standing for the stored password";
    EXPECT_EQ(v.groupIndex, 1);
    EXPECT_EQ(v.uploads, 2147483647u);
    EXPECT_EQ(v.city, "Oslo");
    EXPECT_EQ(v.maxUsers, 3);
}

TEST_F(UserSettingsWindow, TextLimits)
{
    CUserSettingsDialog d(op, Sample());
    const struct {
        const char* name;
        int limit;
    } fields[] = {
        {"login", 15},     {"password", 15}, {"name", 50},   {"address1", 50},        {"address2", 50},
        {"city", 30},      {"state", 2},     {"postal", 20}, {"country", 30},         {"phoneHome", 50},
        {"phoneWork", 50}, {"phoneFax", 50}, {"email", 64},  {"startDirectory", 255},
    };
    for (const auto& f : fields)
        EXPECT_EQ(Find<QLineEdit>(d, f.name)->maxLength(), f.limit) << f.name;
    // The limits above are read from a property; the notes field is checked by effect instead: of
    // 3000 characters set, 2048 must remain.
    auto* notes = Find<QPlainTextEdit>(d, "notes");
    notes->setPlainText(QString(3000, 'x'));
    EXPECT_EQ(notes->toPlainText().size(), 2048);
}

TEST_F(UserSettingsWindow, RefusedFieldsKeepTheSheetOpenOnTheirPage)
{
    // Each row spoils one field of a valid sheet and names the message and the tab index expected.
    // The numbers lie just past a limit or would change sign in 32 bits: 4294967295 would read
    // back as -1.
    const struct {
        const char* field;
        const char* text;
        const char* message;
        int page;
    } cases[] = {
        {"login", "", "Entry may not be blank", 0},
        {"ratio", "101", "Please enter an integer between 0 and 100.", 1},
        {"ratio", "x", "Please enter an integer between 0 and 100.", 1},
        {"uploads", "-1", "Please enter an integer between 0 and 2147483647.", 1},
        // The columns are 32-bit: what does not fit is refused, not stored as a negative.
        {"uploads", "2147483648", "Please enter an integer between 0 and 2147483647.", 1},
        {"downloads", "4294967295", "Please enter an integer between 0 and 2147483647.", 1},
        {"spaceLimit", "3000000000", "Please enter an integer between 0 and 2147483647.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        // op outlives the dialogs, so the previous row's message has to go before the exact
        // comparison below.
        op.told.clear();
        CUserSettingsDialog d(op, Sample());
        // Page 3 is expected by no row, so ending on 0 or 1 shows that the refusal itself switched
        // pages.
        d.Pages()->setCurrentIndex(3);
        Find<QLineEdit>(d, c.field)->setText(c.text);
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(op.told, std::vector<std::string>{c.message});
        EXPECT_EQ(d.Pages()->currentIndex(), c.page);
    }
}

TEST_F(UserSettingsWindow, TypingReplacesThePasswordPlaceholder)
{
    // stored is what Values() must return after the keys. The placeholder goes as a whole at the
    // first edit: Backspace empties the field instead of removing one character, so a following
    // "x" gives "x".
    const struct {
        const char* what;
        std::function<void(QLineEdit*)> keys;
        std::string stored;
    } cases[] = {
        {"a letter", [](QLineEdit* e) { QTest::keyClicks(e, "Secret"); }, "Secret"},
        {"backspace, then a letter",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_Backspace);
             QTest::keyClicks(e, "x");
         },
         "x"},
        {"delete", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Delete); }, ""},
        {"the cursor moved first",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, "ab");
         },
         "ab"},
        {"nothing typed", [](QLineEdit*) {}, PasswordPlaceholder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUserSettingsDialog d(op, Sample());
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* password = Find<QLineEdit>(d, "password");
        // Clicked into, as the operator would: the cursor lands inside the placeholder.
        QTest::mouseClick(password, Qt::LeftButton, {}, QPoint(password->width() / 2, password->height() / 2));
        c.keys(password);
        d.accept();
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Values().password, c.stored);
    }
}

TEST_F(UserSettingsWindow, NothingIsCutAndNoMnemonicShowsAsText)
{
    CUserSettingsDialog d(op, Sample());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTabBar* tabs = d.Pages()->tabBar();
    // QRect::right() is left + width - 1, so a tab that ends exactly at the bar's edge gives
    // tabs->width() - 1 and passes. The width check catches a caption shortened inside its tab.
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect r = tabs->tabRect(i);
        EXPECT_GE(r.left(), 0) << tabs->tabText(i).toStdString();
        EXPECT_LE(r.right(), tabs->width() - 1) << tabs->tabText(i).toStdString();
        EXPECT_GE(r.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i))) << tabs->tabText(i).toStdString();
    }
    // QTabBar keeps its scroll arrows as tool button children and shows them when the tabs do not
    // fit.
    for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(scroll->isVisible()) << "the tabs scroll";
    // A label shows "&" as the mark of its shortcut only when it has a field to go to.
    for (int page = 0; page < d.Pages()->count(); ++page) {
        // A page is made current before its labels are measured, since a hidden page may not have
        // been laid out yet.
        d.Pages()->setCurrentIndex(page);
        for (QLabel* label : d.Pages()->widget(page)->findChildren<QLabel*>()) {
            const QString text = label->text();
            // "&&" is the escape for a plain ampersand, not a shortcut mark, so such a label needs
            // no buddy.
            if (text.contains('&') && !text.contains("&&")) {
                EXPECT_NE(label->buddy(), nullptr) << text.toStdString();
            }
            if (!text.isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << text.toStdString();
            }
        }
    }
}

}  // namespace
