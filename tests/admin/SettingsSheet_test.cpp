// The settings sheet offscreen: pages and fields shown from the store, OK and Cancel.
#include "admin/SettingsSheet.h"
#include "db/ActivityLog.h"
#include "platform/Operator.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the CSettings dialog against a store on an ini path in a fresh temporary directory, then
// reads the store, the log switches or the file system to see what the dialog did. Tests seed the
// store first, build the sheet, type into fields found by object name and end with accept() or
// reject(). The same store is also installed process-wide while a test runs, and taken out again
// afterwards. Members are built in declaration order, path from dir and store from path, so that
// order has to stay.
struct SheetFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string path = (dir.path() + "/Borvane.ini").toStdString();
    CSettingsStore store{path};
    CConsoleOperator op;
    SheetFixture() { SetSettingsStore(&store); }
    // The body runs before the members are destroyed, so the process-wide pointer is cleared while
    // the store still exists. The log switches outlive a test, so they are loaded again here;
    // doing that before clearing the pointer would load them with this test's store still
    // installed.
    ~SheetFixture() override
    {
        SetSettingsStore(nullptr);
        LoadLogSwitches();
    }
    template <class W>
    W* Child(CSettings& s, const char* name)
    {
        W* w = s.findChild<W*>(name);
        // A wrong name is reported here but null is still returned, because gtest's fatal ASSERT
        // macros only work in functions returning void.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

using SettingsSheet = SheetFixture;

TEST_F(SettingsSheet, ShowsPagesInOrderAndFieldsFromTheStore)
{
    // Both writes come before the sheet is built, because the fields are expected to be filled by
    // the constructor; the sheet is not shown in this test.
    store.WriteString("Settings", "DBPassword", "hidden");
    store.WriteInt("Settings", "LogRENAME", 1);
    CSettings sheet(op, store, "interactive, STOPPED");
    EXPECT_EQ(sheet.windowTitle(), "Settings");
    EXPECT_TRUE(sheet.isModal());
    auto* tabs = Child<QTabWidget>(sheet, "pages");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Database");
    EXPECT_EQ(tabs->tabText(2), "Logging");
    EXPECT_EQ(tabs->tabText(3), "NT Service");
    // The casts succeed only if the tab holds the page object itself, not a wrapper around it.
    EXPECT_TRUE(dynamic_cast<CSetLogging*>(tabs->widget(2)));
    EXPECT_TRUE(dynamic_cast<CPropService*>(tabs->widget(3)));

    // None of these keys has been stored, so the texts down to the database name are the defaults
    // shown for an empty store.
    EXPECT_EQ(Child<QLineEdit>(sheet, "timeout")->text(), "600");
    EXPECT_EQ(Child<QLineEdit>(sheet, "port")->text(), "21");
    EXPECT_EQ(Child<QLineEdit>(sheet, "loginFailDelay")->text(), "1000");
    EXPECT_EQ(Child<QLineEdit>(sheet, "maxLoginFailures")->text(), "3");
    EXPECT_EQ(Child<QLineEdit>(sheet, "banFailures")->text(), "0");
    EXPECT_EQ(Child<QLineEdit>(sheet, "banMinutes")->text(), "0");
    EXPECT_EQ(Child<QComboBox>(sheet, "database")->currentText(), "Borvane");
    EXPECT_TRUE(Child<QComboBox>(sheet, "database")->isEditable());
    auto* password = Child<QLineEdit>(sheet, "password");
    EXPECT_EQ(password->text(), "hidden");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // A log checkbox carries its store key as its object name: LogRENAME was stored as 1 and is
    // ticked, LogUPLOAD has no key and is not.
    EXPECT_TRUE(Child<QCheckBox>(sheet, "LogRENAME")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet, "LogUPLOAD")->isChecked());
    const QString service = Child<QLabel>(sheet, "serviceText")->text();
    EXPECT_TRUE(service.contains("interactive, STOPPED"));
    EXPECT_TRUE(service.contains("packaging/borvane.service"));
    EXPECT_FALSE(Child<QCheckBox>(sheet, "serviceWindow")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(sheet, "adminCommands")->isChecked());
}

TEST_F(SettingsSheet, ServicePageShowsItsPathsAndCommandsWhole)
{
    CSettings sheet(op, store, "interactive, RUNNING");
    auto* tabs = Child<QTabWidget>(sheet, "pages");
    // Only the current page of a tab widget is visible and laid out, so the width check below
    // needs this page in front.
    tabs->setCurrentIndex(3);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* text = Child<QLabel>(sheet, "serviceText");
    // Wrapped, a line may break after any "/" of a path.
    EXPECT_FALSE(text->wordWrap());
    // Without wrapping, the size hint is the width of the longest line, so a narrower label would
    // cut a command off.
    EXPECT_GE(text->width(), text->sizeHint().width());
    EXPECT_TRUE(text->text().contains("sudo cp packaging/borvane.service /etc/systemd/system/\n"));
}

TEST_F(SettingsSheet, OkWritesTheEditsAndReloadsTheLogSwitches)
{
    CSettings sheet(op, store, "interactive, STOPPED");
    Child<QLineEdit>(sheet, "port")->setText("2121");
    Child<QLineEdit>(sheet, "mail")->setText("ops@example.org");
    Child<QCheckBox>(sheet, "LogLOGIN")->setChecked(true);
    Child<QLineEdit>(sheet, "banFailures")->setText("10");
    Child<QLineEdit>(sheet, "banMinutes")->setText("30");
    // The blanks around this value and around the passive address and cluster name are part of the
    // test: " 50000-50100 " has to reach the store as "50000-50100".
    Child<QLineEdit>(sheet, "passivePorts")->setText(" 50000-50100 ");
    Child<QLineEdit>(sheet, "passiveAddress")->setText(" 203.0.113.7 ");
    EXPECT_FALSE(Child<QCheckBox>(sheet, "extensions")->isChecked());  // off by default
    Child<QCheckBox>(sheet, "extensions")->setChecked(true);
    // This box starts unticked and adminCommands starts ticked, so both are moved away from their
    // defaults and an ignored edit would show.
    Child<QCheckBox>(sheet, "serviceWindow")->setChecked(true);
    Child<QCheckBox>(sheet, "adminCommands")->setChecked(false);
    Child<QLineEdit>(sheet, "clusterName")->setText(" west ");
    Child<QLineEdit>(sheet, "instanceName")->setText("ftp1:21");
    Child<QLineEdit>(sheet, "clusterHeartbeat")->setText("750");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(store.GetInt("Settings", "BanFailures", 0), 10);
    EXPECT_EQ(store.GetInt("Settings", "BanMinutes", 0), 30);
    // LoginFailDelay was never edited, and the fallback here is 0, so reading 1000 means OK also
    // stores fields still at their default. Timeout's 600 below shows the same.
    EXPECT_EQ(store.GetInt("Settings", "LoginFailDelay", 0), 1000);
    EXPECT_EQ(store.GetInt("Settings", "ServiceWindow", -1), 1);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store.GetInt("Settings", "AdminCommands", -1), 0);
    EXPECT_EQ(store.GetInt("Settings", "Port", 0), 2121);
    EXPECT_EQ(store.GetString("Settings", "Mail", ""), "ops@example.org");
    EXPECT_EQ(store.GetInt("Settings", "Timeout", 0), 600);
    EXPECT_EQ(store.GetString("Settings", "PassivePorts", "x"), "50000-50100");
    EXPECT_EQ(store.GetString("Settings", "PassiveAddress", "x"), "203.0.113.7");
    EXPECT_EQ(store.GetInt("Settings", "Extensions", 0), 1);
    // Asks the process-wide switches and not the store, so writing the key alone would not be
    // enough to pass.
    EXPECT_TRUE(LogSwitchOn(LogLOGIN));
    // TLS was left alone: none of its keys is written.
    for (const char* key : {"TlsCertificate", "TlsKey", "TlsRequired", "TlsImplicitPort"})
        EXPECT_EQ(store.TypeOf("Settings", key), CSettingsStore::ValueType::Missing) << key;
    EXPECT_EQ(store.GetString("Settings", "ClusterName", ""), "west");
    EXPECT_EQ(store.GetString("Settings", "InstanceName", ""), "ftp1:21");
    EXPECT_EQ(store.GetInt("Settings", "ClusterHeartbeat", 0), 750);
}

TEST_F(SettingsSheet, ClusterFieldsFitTheDatabasePage)
{
    CSettings sheet(op, store, "interactive, STOPPED");
    sheet.show();
    auto* tabs = Child<QTabWidget>(sheet, "pages");
    tabs->setCurrentIndex(1);
    auto* box = Child<QGroupBox>(sheet, "cluster");
    auto* page = tabs->widget(1);
    EXPECT_EQ(box->parentWidget(), page);
    EXPECT_EQ(Child<QLineEdit>(sheet, "clusterName")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(sheet, "clusterHeartbeat")->text(), "2000");
    for (QLabel* label : box->findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        // Being wide enough does not rule out lying past the page's edge, so the label's bottom
        // right corner is also mapped into page coordinates.
        EXPECT_TRUE(page->rect().contains(label->mapTo(page, label->rect().bottomRight())))
            << label->text().toStdString();
    }
    EXPECT_GE(box->width(), box->sizeHint().width());
    // Saves a picture only when the variable is set; the outcome of the save does not affect the
    // test.
    if (const char* out = std::getenv("BORVANE_SCREENSHOT_DIR"))
        sheet.grab().save(QString(out) + "/settings-database.png");
}

TEST_F(SettingsSheet, TlsBoxShowsAndWritesItsKeys)
{
    store.WriteString("Settings", "TlsKey", "/etc/borvane/old.key");
    store.WriteInt("Settings", "TlsRequired", 1);
    {
        CSettings sheet(op, store, "interactive, STOPPED");
        EXPECT_EQ(Child<QLineEdit>(sheet, "tlsCertificate")->text(), "");
        EXPECT_EQ(Child<QLineEdit>(sheet, "tlsKey")->text(), "/etc/borvane/old.key");
        auto* required = Child<QComboBox>(sheet, "tlsRequired");
        ASSERT_EQ(required->count(), 3);
        // The stored number is the index in the list: 1 selects the second entry, and choosing
        // index 2 below is stored as 2.
        EXPECT_EQ(required->currentIndex(), 1);
        EXPECT_EQ(Child<QLineEdit>(sheet, "tlsImplicitPort")->text(), "0");

        Child<QLineEdit>(sheet, "tlsCertificate")->setText(" /etc/borvane/server.crt ");
        Child<QLineEdit>(sheet, "tlsKey")->setText("/etc/borvane/server.key");
        required->setCurrentIndex(2);
        // 70000 is above 65535, the highest TCP port.
        Child<QLineEdit>(sheet, "tlsImplicitPort")->setText("70000");
        sheet.accept();
        // Out of range: refused, nothing written, the sheet stays.
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        // The certificate path was acceptable, yet its key is still missing, so the port is
        // checked before this field is written. TlsKey could not show that, since it was stored
        // beforehand.
        EXPECT_EQ(store.TypeOf("Settings", "TlsCertificate"), CSettingsStore::ValueType::Missing);
        // The same sheet is corrected and accepted, so a refusal has to keep the other edits: the
        // paths typed before it are the ones expected in the store below.
        Child<QLineEdit>(sheet, "tlsImplicitPort")->setText("990");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_EQ(store.GetString("Settings", "TlsCertificate", ""), "/etc/borvane/server.crt");
    EXPECT_EQ(store.GetString("Settings", "TlsKey", ""), "/etc/borvane/server.key");
    EXPECT_EQ(store.GetInt("Settings", "TlsRequired", -1), 2);
    EXPECT_EQ(store.GetInt("Settings", "TlsImplicitPort", -1), 990);
}

TEST_F(SettingsSheet, FailedLoginAndTlsBoxesFitTheGeneralPage)
{
    CSettings sheet(op, store, "interactive, STOPPED");
    sheet.show();
    auto* general = Child<QTabWidget>(sheet, "pages")->widget(0);
    for (const char* name : {"failedLogins", "tls"}) {
        auto* box = Child<QGroupBox>(sheet, name);
        // Child only records a missing box and carries on, so the test has to stop here before box
        // is dereferenced.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), general) << name;
        // Every label and field of the box is drawn whole, inside the page.
        for (QWidget* w : box->findChildren<QWidget*>()) {
            // Labels get the extra width check because their text cannot be scrolled as a line
            // edit's can.
            if (auto* label = qobject_cast<QLabel*>(w))
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_TRUE(general->rect().contains(w->mapTo(general, w->rect().bottomRight())))
                << name << " " << w->objectName().toStdString();
        }
    }
    if (const char* out = std::getenv("BORVANE_SCREENSHOT_DIR"))
        sheet.grab().save(QString(out) + "/settings-general.png");
}

TEST_F(SettingsSheet, CancelWritesNothing)
{
    {
        CSettings sheet(op, store, "interactive, STOPPED");
        Child<QLineEdit>(sheet, "port")->setText("2121");
        Child<QCheckBox>(sheet, "LogLOGIN")->setChecked(true);
        sheet.reject();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_EQ(store.GetInt("Settings", "Port", -1), -1);
    EXPECT_EQ(store.GetInt("Settings", "LogLOGIN", -1), -1);
    // Goes further than the two lookups: with no file, no key of any name was saved, and opening
    // the sheet did not create one either.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(SettingsSheet, OutOfRangeValueKeepsTheSheetOpenAndWritesNothing)
{
    const std::pair<const char*, const char*> bad[] = {{"timeout", "29"},
                                                       {"port", "32768"},
                                                       {"port", "abc"},
                                                       {"loginFailDelay", "60001"},
                                                       {"maxLoginFailures", "-1"},
                                                       {"banMinutes", "x"},
                                                       {"passivePorts", "50100-50000"},
                                                       {"passivePorts", "ports"},
                                                       {"passiveAddress", "example.com"},
                                                       {"clusterHeartbeat", "49"},
                                                       {"clusterHeartbeat", "60001"}};
    for (const auto& [field, text] : bad) {
        // A new sheet for each row starts from the defaults, so the one field changed below is the
        // only possible cause of the refusal. Since no row writes anything, the missing file stays
        // a valid check for the next one.
        CSettings sheet(op, store, "interactive, STOPPED");
        // Needed for the visibility check: a sheet never shown would count as not visible whether
        // or not accept() had refused.
        sheet.show();
        Child<QLineEdit>(sheet, field)->setText(text);
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << field << '=' << text;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << field << '=' << text;
        sheet.reject();
    }
}

}  // namespace
