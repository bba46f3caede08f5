// Every record class's column table: the right source, every column of a table in its order,
// and members that land on the columns they are named after.

#include "db/QueryRecords.h"
#include "db/TableRecords.h"

#include <gtest/gtest.h>

namespace {

// The number in columns is how many the class binds, which can be fewer than its source has:
// CDBPathFind takes 4 from Files, where CDBFile takes 25.
struct LayoutCase {
    const char* name;
    const CRecordLayout& layout;
    const char* source;
    size_t columns;
    bool updatable;
};

TEST(RecordLayout, EachClassBindsItsSourceInOrder)
{
    const LayoutCase cases[] = {
        {"CDBHome", CDBHome::TheLayout(), "Home", 6, true},
        {"CDBUser", CDBUser::TheLayout(), "Users", 31, true},
        {"CDBGroup", CDBGroup::TheLayout(), "Groups", 4, true},
        {"CDBFile", CDBFile::TheLayout(), "Files", 25, true},
        {"CDBPathFind", CDBPathFind::TheLayout(), "Files", 4, true},
        {"CDBBlock", CDBBlock::TheLayout(), "Block", 11, true},
        {"CDBLog", CDBLog::TheLayout(), "Log", 8, true},
        {"CDBSite", CDBSite::TheLayout(), "Site Commands", 3, false},
        {"CDBSiteList", CDBSiteList::TheLayout(), "Site List", 3, true},
        {"CTempDirUsage", CTempDirUsage::TheLayout(), "TempDirUsage", 1, true},
        {"CDBCommentDir", CDBCommentDir::TheLayout(), "Comment Dir", 18, false},
        {"CDBDirectory", CDBDirectory::TheLayout(), "Directory", 23, false},
        {"CDBDirList", CDBDirList::TheLayout(), "Directory List", 3, false},
        {"CDBDirsToKill", CDBDirsToKill::TheLayout(), "DirsToDelete", 2, false},
        {"CDBDirUse", CDBDirUse::TheLayout(), "DirUsage", 3, false},
        {"CDBFileUsage", CDBFileUsage::TheLayout(), "FileUsage", 2, false},
        {"CDBGroupQuery", CDBGroupQuery::TheLayout(), "Group Query", 5, false},
        {"CDBReportLog", CDBReportLog::TheLayout(), "Log Report", 12, false},
        {"CDBUserGroup", CDBUserGroup::TheLayout(), "User and Group", 3, false},
        {"CDBUserReport", CDBUserReport::TheLayout(), "User Report", 18, false},
        {"CDBUserShort", CDBUserShort::TheLayout(), "UserList", 6, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.layout.source, nullptr);
        EXPECT_EQ(c.layout.source->name, c.source);
        EXPECT_EQ(c.layout.columns.size(), c.columns);
        EXPECT_EQ(c.layout.updatable, c.updatable);
        // Whole-source classes bind every column in the source's order.
        if (c.columns == c.layout.source->columns.size()) {
            for (size_t i = 0; i < c.columns; ++i)
                EXPECT_EQ(c.layout.columns[i].column, &c.layout.source->columns[i]);
        }
    }
    EXPECT_EQ(CDBPathFind::TheLayout().columns[0].column->name, "Name");
    EXPECT_EQ(CDBPathFind::TheLayout().columns[3].column->name, "Link");
}

TEST(RecordLayout, SharedColumnNamesBindByTheirTable)
{
    CDBReportLog report;
    const CRecordLayout& layout = report.Layout();
    std::vector<std::string> physical;
    for (const CRecordColumn& c : layout.columns)
        physical.push_back(c.column->physical);
    EXPECT_EQ(physical[8], "Files.Name");
    EXPECT_EQ(physical[9], "Action List.Name");
    EXPECT_EQ(physical[11], "Users_1.Login");
    // The member a column table names is the member the layout fills.
    EXPECT_EQ(&layout.columns[8].field(report), &report.m_FilesName);
    EXPECT_EQ(&layout.columns[11].field(report), &report.m_Users1Login);
    CDBUserShort user;
    EXPECT_EQ(&user.Layout().columns[0].field(user), &user.m_UsersID);
    EXPECT_EQ(user.Layout().columns[4].column->physical, "Home.ID");
}

TEST(RecordLayout, SizesAreSixtyFourBitAndIdsThirtyTwo)
{
    EXPECT_EQ(CDBFile::TheLayout().columns[16].column->kind, ColumnKind::BigInt);  // Size
    static_assert(sizeof(std::declval<CDBFile&>().m_Size.Value()) == 8);
    static_assert(sizeof(std::declval<CDBFileUsage&>().m_SumOfSize.Value()) == 8);
    static_assert(sizeof(std::declval<CDBUserReport&>().m_SumOfSize.Value()) == 8);
    static_assert(sizeof(std::declval<CDBDirectory&>().m_Size.Value()) == 8);
    static_assert(sizeof(std::declval<CDBCommentDir&>().m_Size.Value()) == 8);
    static_assert(sizeof(std::declval<CDBFile&>().m_ID.Value()) == 4);
    static_assert(sizeof(std::declval<CDBUser&>().m_Downloads.Value()) == 4);
    EXPECT_EQ(CDBUser::TheLayout().columns[19].column->kind, ColumnKind::Short);  // Max Users
    EXPECT_EQ(CDBUser::TheLayout().columns[22].column->kind, ColumnKind::Byte);   // Ratio
    EXPECT_EQ(CDBHome::TheLayout().columns[2].column->kind, ColumnKind::Memo);    // MOTD
}

}  // namespace
