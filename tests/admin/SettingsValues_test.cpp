// The settings sheet's logic on a real settings file: defaults, OK writes, refusals.
#include "admin/SettingsValues.h"
#include "db/ActivityLog.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks that settings travel unchanged between a SettingsValues and an ini file, and that bad
// numbers are refused with a text giving the range. The fixture opens a store on a path in a fresh
// temporary folder, so a test begins with no stored keys. Its members depend on each other in
// declaration order: the folder gives the path, the path opens the store. The store tests pair
// LoadSettingsValues with WriteSettingsValues; the later ones call the parsing and range functions
// on plain values and need no file.
struct StoreFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string path = (dir.path() + "/Borvane.ini").toStdString();
    CSettingsStore store{path};
};

using SettingsValuesTest = StoreFixture;

TEST_F(SettingsValuesTest, EmptyStoreGivesTheKeyTableDefaults)
{
    const SettingsValues v = LoadSettingsValues(store);
    EXPECT_EQ(v.database, "Borvane");
    EXPECT_EQ(v.dbLogin, "Admin");
    EXPECT_EQ(v.dbPassword, "");
    EXPECT_EQ(v.mail, "ftp-operator@example.com");
    EXPECT_FALSE(v.lookup);
    EXPECT_EQ(v.timeout, 600);
    EXPECT_EQ(v.port, 21);
    EXPECT_EQ(v.loginFailDelay, 1000);
    EXPECT_EQ(v.maxLoginFailures, 3);
    EXPECT_EQ(v.banFailures, 0);
    EXPECT_EQ(v.banMinutes, 0);
    EXPECT_EQ(v.passivePorts, "");
    EXPECT_EQ(v.clusterName, "");
    EXPECT_EQ(v.instanceName, "");
    EXPECT_EQ(v.clusterHeartbeat, 2000);
    for (int a = LogUPLOAD; a <= LogDELETE; ++a)
        EXPECT_FALSE(v.log[a]) << LogSettingName(a);
    EXPECT_FALSE(v.serviceWindow);
}

TEST_F(SettingsValuesTest, WriteStoresEveryKeyAndReadsBackTheSame)
{
    SettingsValues v;
    v.database = "Other";
    v.dbLogin = "op";
    v.dbPassword = "s3cret";
    v.mail = "ops@example.org";
    v.lookup = true;
    v.timeout = 7200;
    v.port = 2121;
    v.loginFailDelay = 2500;
    v.maxLoginFailures = 5;
    v.banFailures = 20;
    v.banMinutes = 15;
    v.passivePorts = "50000-50100";
    v.passiveAddress = "203.0.113.7";
    v.extensions = true;
    v.clusterName = "west";
    v.instanceName = "ftp1:21";
    v.clusterHeartbeat = 500;
    for (int a = LogUPLOAD; a <= LogDELETE; ++a)
        v.log[a] = a % 2 == 1;
    v.serviceWindow = true;
    EXPECT_TRUE(WriteSettingsValues(store, v));  // 21 -> 2121

    CSettingsStore reread(path);
    EXPECT_EQ(reread.GetString("Settings", "Database", ""), "Other");
    EXPECT_EQ(reread.GetString("Settings", "DBLogin", ""), "op");
    EXPECT_EQ(reread.GetString("Settings", "DBPassword", ""), "s3cret");
    EXPECT_EQ(reread.GetString("Settings", "Mail", ""), "ops@example.org");
    EXPECT_EQ(reread.GetInt("Settings", "Lookup", -1), 1);
    EXPECT_EQ(reread.GetInt("Settings", "Timeout", -1), 7200);
    EXPECT_EQ(reread.GetInt("Settings", "Port", -1), 2121);
    EXPECT_EQ(reread.GetInt("Settings", "LoginFailDelay", -1), 2500);
    EXPECT_EQ(reread.GetInt("Settings", "MaxLoginFailures", -1), 5);
    EXPECT_EQ(reread.GetInt("Settings", "BanFailures", -1), 20);
    EXPECT_EQ(reread.GetInt("Settings", "BanMinutes", -1), 15);
    EXPECT_EQ(reread.GetString("Settings", "PassivePorts", ""), "50000-50100");
    EXPECT_EQ(reread.GetString("Settings", "PassiveAddress", ""), "203.0.113.7");
    EXPECT_EQ(reread.GetInt("Settings", "Extensions", -1), 1);
    EXPECT_TRUE(LoadSettingsValues(reread).extensions);
    EXPECT_EQ(reread.GetString("Settings", "ClusterName", ""), "west");
    EXPECT_EQ(reread.GetString("Settings", "InstanceName", ""), "ftp1:21");
    EXPECT_EQ(reread.GetInt("Settings", "ClusterHeartbeat", -1), 500);
    for (int a = LogUPLOAD; a <= LogDELETE; ++a)
        EXPECT_EQ(reread.GetInt("Settings", std::string(LogSettingName(a)), -1), a % 2) << LogSettingName(a);

    EXPECT_EQ(reread.GetInt("Settings", "ServiceWindow", -1), 1);

    const SettingsValues back = LoadSettingsValues(reread);
    EXPECT_EQ(back.log, v.log);
    EXPECT_EQ(back.port, 2121);
    EXPECT_TRUE(back.serviceWindow);
}

TEST_F(SettingsValuesTest, PortChangeIsReportedOnlyWhenTheStoredPortDiffers)
{
    SettingsValues v = LoadSettingsValues(store);
    EXPECT_FALSE(WriteSettingsValues(store, v));  // default 21 kept
    v.port = 990;
    EXPECT_TRUE(WriteSettingsValues(store, v));
    // Storing 990 over 990 reports no change: the comparison is with what the store holds at the
    // call, not with the default.
    EXPECT_FALSE(WriteSettingsValues(store, v));
    EXPECT_EQ(store.GetInt("Settings", "Port", 0), 990);
}

TEST_F(SettingsValuesTest, LogSwitchesTakeEffectWhenReloaded)
{
    // LoadLogSwitches takes no store as an argument, so the one to read has to be registered
    // first.
    SetSettingsStore(&store);
    SettingsValues v = LoadSettingsValues(store);
    v.log[LogKICK] = true;
    v.log[LogDELETE] = true;
    WriteSettingsValues(store, v);
    LoadLogSwitches();
    for (int a = LogUPLOAD; a <= LogDELETE; ++a)
        EXPECT_EQ(LogSwitchOn(a), a == LogKICK || a == LogDELETE) << LogSettingName(a);
    v.log[LogKICK] = false;
    WriteSettingsValues(store, v);
    LoadLogSwitches();
    EXPECT_FALSE(LogSwitchOn(LogKICK));
    EXPECT_TRUE(LogSwitchOn(LogDELETE));
    // The registered pointer must not outlive the fixture's store. The reload after it keeps this
    // test's switches from being carried on from that store.
    SetSettingsStore(nullptr);
    LoadLogSwitches();
}

TEST(SettingsIntegerField, AcceptsTheRangeAndRefusesTheRest)
{
    struct Case {
        const char* text;
        int lo, hi;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"30", 30, 7200, 30},          {"7200", 30, 7200, 7200}, {" 600 ", 30, 7200, 600}, {"29", 30, 7200, {}},
        {"7201", 30, 7200, {}},        {"", 30, 7200, {}},       {"6x0", 30, 7200, {}},    {"1", 1, 32767, 1},
        {"32767", 1, 32767, 32767},    {"0", 1, 32767, {}},      {"32768", 1, 32767, {}},  {"-21", 1, 32767, {}},
        {"99999999999", 1, 32767, {}},
    };
    for (const Case& c : cases) {
        const IntegerField f = ParseIntegerField(c.text, c.lo, c.hi);
        EXPECT_EQ(f.value, c.value) << '"' << c.text << '"';
        if (!c.value) {
            EXPECT_EQ(f.refusal,
                      "Please enter an integer between " + std::to_string(c.lo) + " and " + std::to_string(c.hi) + ".");
        }
    }
}

TEST(SettingsRefusal, NamesTheFirstFieldOutOfRange)
{
    SettingsValues v;
    v.timeout = 600;
    v.port = 21;
    EXPECT_EQ(RefuseSettings(v), "");
    v.port = 40000;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 1 and 32767.");
    v.timeout = 10;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 30 and 7200.");
    v = SettingsValues{};
    v.timeout = 600;
    v.port = 21;
    v.passivePorts = "1-65536";
    EXPECT_EQ(RefuseSettings(v), kPassivePortsRefusal);
    v.passivePorts = "";
    for (const char* refused : {"example.com", "::1", "1.2.3", "256.1.1.1"}) {
        v.passiveAddress = refused;
        EXPECT_EQ(RefuseSettings(v), kPassiveAddressRefusal) << refused;
    }
    v.passiveAddress = " 127.0.0.2 ";
    EXPECT_EQ(RefuseSettings(v), "");
    v.banMinutes = 10081;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 0 and 10080.");
    v.loginFailDelay = -1;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 0 and 60000.");
    v = SettingsValues{};
    v.timeout = 600;
    v.port = 21;
    v.clusterHeartbeat = 49;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 50 and 60000.");
    v = SettingsValues{};
    v.timeout = 600;
    v.port = 21;
    v.tlsRequired = 3;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 0 and 2.");
    v.tlsRequired = 2;
    v.tlsImplicitPort = 65536;
    EXPECT_EQ(RefuseSettings(v), "Please enter an integer between 0 and 65535.");
    v.tlsImplicitPort = 990;
    EXPECT_EQ(RefuseSettings(v), "");
}

TEST(OdbcDataSources, SectionNamesSortedWithoutTheOptionsSection)
{
    const std::string ini = "[ODBC]\nTrace=No\n\n[zeta]\nDriver=x\n  [ A very long data source name indeed ]  \n"
                            "; [commented]\n[Borvane]\nDriver=y\n[Borvane]\n";
    EXPECT_EQ(OdbcDataSourceNames(ini),
              (std::vector<std::string>{"A very long data source name indeed", "Borvane", "zeta"}));
    EXPECT_TRUE(OdbcDataSourceNames("").empty());
}

}  // namespace
