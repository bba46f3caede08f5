// The activity log writer on both engines: switches, columns, and clearing.
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "platform/SettingsStore.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TempSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives each case an open, emptied database from EngineTest and a settings store of its own. The
// store pointer only borrows from the settings object, so it is valid from SetUp until TearDown
// resets that object.
class ActivityLogTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        settings = std::make_unique<CTempSettings>();
        store = &settings->Store();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the settings go first, then the database closes.
        settings.reset();
        EngineTest::TearDown();
    }
    // Opens a new record set on each call, so it counts rows written since the last one.
    int Rows()
    {
        CDBLog log;
        log.m_strFilter = "id>0";
        log.Open();
        int n = 0;
        for (; !log.IsEOF(); log.MoveNext())
            ++n;
        return n;
    }
    std::unique_ptr<CTempSettings> settings;
    CSettingsStore* store = nullptr;
};

TEST_P(ActivityLogTest, DefaultsWriteNothing)
{
    // No switch has been stored, so none of these action numbers may leave a row.
    for (int action = 1; action <= 12; ++action)
        WriteLog(1, "127.0.0.1", action, 0, "x");
    EXPECT_EQ(Rows(), 0);
}

TEST_P(ActivityLogTest, SwitchedOnActionsWriteTheirColumns)
{
    store->WriteInt("Settings", "LogDELETE", 1);
    store->WriteInt("Settings", "lognlogin", 1);  // not a switch name: changes nothing
    WriteLog(7, "host.example", LogDELETE, 0, "/srv/ftp/gone.txt");
    EXPECT_EQ(Rows(), 0);  // loaded only when asked
    LoadLogSwitches();
    // Taken before the writes as a lower bound for the time stamp; the check below allows one unit
    // less.
    const std::int64_t before = DbNow();
    // The apostrophe must come back unchanged, which fails if the text is pasted into SQL
    // unescaped.
    WriteLog(7, "host.example", LogDELETE, 0, "/srv/ftp/o'brien.txt");
    // This action's switch is off, so three calls leave two rows.
    WriteLog(7, "", LogLOGIN, 0);
    WriteLog(8, "", LogDELETE, 42);
    ASSERT_EQ(Rows(), 2);
    CDBLog log;
    log.m_strFilter = "id>0";
    // Ids grow with each insert, so this sort returns the rows in the order they were written.
    log.m_strSort = "id";
    log.Open();
    ASSERT_FALSE(log.IsEOF());
    EXPECT_EQ(log.m_ActionID.Value(), LogDELETE);
    EXPECT_EQ(log.m_UserID.Value(), 7);
    EXPECT_EQ(log.m_IP.Value(), "host.example");
    EXPECT_EQ(log.m_FileID.Value(), 0);
    EXPECT_EQ(log.m_More.Value(), "/srv/ftp/o'brien.txt");
    EXPECT_EQ(log.m_OtherUserID.Value(), 0);
    EXPECT_GE(log.m_TimeStamp.Value(), before - 1);
    log.MoveNext();
    ASSERT_FALSE(log.IsEOF());
    EXPECT_EQ(log.m_UserID.Value(), 8);
    EXPECT_EQ(log.m_FileID.Value(), 42);
    EXPECT_EQ(log.m_More.Value(), "");
    // An omitted text is stored as an empty string, not as NULL.
    EXPECT_FALSE(log.IsFieldNull(log.m_More));

    // The Clear Log statement empties the table and leaves the switches as they were.
    ExecuteSql("delete from log");
    EXPECT_EQ(Rows(), 0);
    WriteLog(9, "", LogDELETE, 0);
    EXPECT_EQ(Rows(), 1);
}

TEST(ActivityLogNames, SettingNamesFollowActionIds)
{
    EXPECT_EQ(LogSettingName(LogUPLOAD), "LogUPLOAD");
    EXPECT_EQ(LogSettingName(LogUMSG), "LogUMSG");
    EXPECT_EQ(LogSettingName(LogDELETE), "LogDELETE");
    // 0 and 13 lie just outside the range 1 to 12 and have no setting name.
    EXPECT_TRUE(LogSettingName(0).empty());
    EXPECT_TRUE(LogSettingName(13).empty());
}

INSTANTIATE_ON_BOTH_ENGINES(ActivityLogTest);

}  // namespace
