// The settings sheet offscreen: pages and fields shown from the store, OK and Cancel.
#include "admin/SettingsSheet.h"
#include "db/ActivityLog.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SheetFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string path = (dir.path() + "/Borvane.ini").toStdString();
    CSettingsStore store{path};
    SheetFixture() { SetSettingsStore(&store); }
    ~SheetFixture() override
    {
        SetSettingsStore(nullptr);
        LoadLogSwitches();
    }
    template <class W>
    W* Child(CSettings& s, const char* name)
    {
        W* w = s.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

using SettingsSheet = SheetFixture;

TEST_F(SettingsSheet, ShowsPagesInOrderAndFieldsFromTheStore)
{
    store.WriteString("Settings", "DBPassword", "hidden");
    store.WriteInt("Settings", "LogRENAME", 1);
    CSettings sheet(store, "interactive, STOPPED");
    EXPECT_EQ(sheet.windowTitle(), "Settings");
    EXPECT_TRUE(sheet.isModal());
    auto* tabs = Child<QTabWidget>(sheet, "pages");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Database");
    EXPECT_EQ(tabs->tabText(2), "Logging");
    EXPECT_EQ(tabs->tabText(3), "NT Service");
    EXPECT_TRUE(dynamic_cast<CSetLogging*>(tabs->widget(2)));
    EXPECT_TRUE(dynamic_cast<CPropService*>(tabs->widget(3)));

    EXPECT_EQ(Child<QLineEdit>(sheet, "timeout")->text(), "600");
    EXPECT_EQ(Child<QLineEdit>(sheet, "port")->text(), "21");
    EXPECT_EQ(Child<QComboBox>(sheet, "database")->currentText(), "Borvane");
    EXPECT_TRUE(Child<QComboBox>(sheet, "database")->isEditable());
    auto* password = Child<QLineEdit>(sheet, "password");
    EXPECT_EQ(password->text(), "hidden");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Child<QCheckBox>(sheet, "LogRENAME")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet, "LogUPLOAD")->isChecked());
    const QString service = Child<QLabel>(sheet, "serviceText")->text();
    EXPECT_TRUE(service.contains("interactive, STOPPED"));
    EXPECT_TRUE(service.contains("packaging/borvane.service"));
    EXPECT_FALSE(Child<QCheckBox>(sheet, "serviceWindow")->isChecked());
}

TEST_F(SettingsSheet, OkWritesTheEditsAndReloadsTheLogSwitches)
{
    CSettings sheet(store, "interactive, STOPPED");
    Child<QLineEdit>(sheet, "port")->setText("2121");
    Child<QLineEdit>(sheet, "mail")->setText("ops@example.org");
    Child<QCheckBox>(sheet, "LogLOGIN")->setChecked(true);
    Child<QCheckBox>(sheet, "serviceWindow")->setChecked(true);
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(store.GetInt("Settings", "ServiceWindow", -1), 1);
    EXPECT_EQ(store.GetInt("Settings", "Port", 0), 2121);
    EXPECT_EQ(store.GetString("Settings", "Mail", ""), "ops@example.org");
    EXPECT_EQ(store.GetInt("Settings", "Timeout", 0), 600);
    EXPECT_TRUE(LogSwitchOn(LogLOGIN));
}

TEST_F(SettingsSheet, CancelWritesNothing)
{
    {
        CSettings sheet(store, "interactive, STOPPED");
        Child<QLineEdit>(sheet, "port")->setText("2121");
        Child<QCheckBox>(sheet, "LogLOGIN")->setChecked(true);
        sheet.reject();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_EQ(store.GetInt("Settings", "Port", -1), -1);
    EXPECT_EQ(store.GetInt("Settings", "LogLOGIN", -1), -1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(SettingsSheet, OutOfRangeValueKeepsTheSheetOpenAndWritesNothing)
{
    const std::pair<const char*, const char*> bad[] = {{"timeout", "29"}, {"port", "32768"}, {"port", "abc"}};
    for (const auto& [field, text] : bad) {
        CSettings sheet(store, "interactive, STOPPED");
        sheet.show();
        Child<QLineEdit>(sheet, field)->setText(text);
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << field << '=' << text;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << field << '=' << text;
        sheet.reject();
    }
}

}  // namespace
