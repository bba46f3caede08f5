// Every filter, sort and statement form the server writes runs on each engine as written.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using StatementFormsTest = EngineTest;

// One row of the filter table: a recordset class with the filter and sort to open it under. The
// class is held as a factory, so a recordset is constructed only when its row is tried, and each
// row starts with a new one.
struct FilterForm {
    std::function<std::unique_ptr<CRecordset>()> make;
    const char* filter;
    const char* sort;
};

template <class R>
std::function<std::unique_ptr<CRecordset>()> Make()
{
    return [] { return std::make_unique<R>(); };
}

TEST_P(StatementFormsTest, FiltersAndSortsRun)
{
    BuildWorld();  // rows to join, so the queries do real work
    const FilterForm forms[] = {
        {Make<CDBFile>(), "ID=1", ""},
        {Make<CDBFile>(), "parent=1 and name='x'", "name"},
        {Make<CDBFile>(), "groupid=1 and size<0 and directory=yes and parent=0", ""},
        {Make<CDBFile>(), "parent=0 and userid=1 and size>=0", ""},
        {Make<CDBFile>(), "userid=1 and parent=0", ""},
        {Make<CDBFile>(),
         "directory=YES and link=0 and parent in (select id from files where directory=yes and parent=0 and link=0)",
         ""},
        {Make<CDBPathFind>(), "parent=1 and name='O''Brien'", ""},
        {Make<CDBUser>(), "`group`=1", "login"},
        {Make<CDBUser>(), "login='anonymous' and domain=1", ""},
        {Make<CDBUser>(), "[Space Limit]>0 and locked=no", ""},
        {Make<CDBGroup>(), "domain=1 and name='system'", "name"},
        {Make<CDBHome>(), "ip='127.0.0.1'", ""},
        {Make<CDBBlock>(), "`domain`=1", "sequence"},
        {Make<CDBSiteList>(), "`group id`=1", ""},
        {Make<CDBCommentDir>(), "parent=1 and directory=NO", "files.name"},
        {Make<CDBDirectory>(), "parent=1 or (size<0 and groupid=1)", "directory,files.name"},
        {Make<CDBDirectory>(), "domain=1 and directory=yes", "domain,userid,parent"},
        {Make<CDBDirList>(), "parent=1", ""},
        {Make<CDBFileUsage>(), "userid=1", ""},
        {Make<CDBGroupQuery>(), "`groups`.`id`=1", ""},
        {Make<CDBReportLog>(), "userid=1", "id"},
        {Make<CDBReportLog>(), "domain=1", "domain,login,id"},
        {Make<CDBReportLog>(), "", "domain,users_1.login,id"},
        {Make<CDBUserGroup>(), "domain=1", ""},
        {Make<CDBUserReport>(), "domain=1", "domain,login"},
        {Make<CDBUserShort>(), "users.id=1", ""},
    };
    for (const FilterForm& f : forms) {
        auto r = f.make();
        SCOPED_TRACE(r->Layout().source->name + " where " + f.filter + " order by " + f.sort);
        r->m_strFilter = f.filter;
        r->m_strSort = f.sort;
        EXPECT_NO_THROW({
            r->Open();
            r->IsEOF();
        });
    }
}

TEST_P(StatementFormsTest, StatementsRunAndTouchWhatTheySay)
{
    TestWorld w = BuildWorld();
    const std::string statements[] = {
        SqlFormat("update files set downloads=downloads+1 where id=%d", w.file),
        SqlFormat("update users set downloads=downloads+1 where id=%d", w.alice),
        SqlFormat("update users set uploads=uploads+1 where id=%d", w.alice),
        SqlFormat("update users set locked=%s where login='anonymous' and domain=%d", "YES", w.domain),
        SqlFormat("UPDATE files SET groupid=%d WHERE groupid=%d", w.group, w.group),
        SqlFormat("UPDATE users SET `group`=%d WHERE `group`=%d", w.group, w.group),
        SqlFormat("update files set parent=%d where id=%d", w.docs, w.file),
        SqlFormat("insert into tempdirusage (id) values (%d)", w.docs),
        "DELETE FROM Files WHERE link IN (SELECT id FROM TempDirUsage)",
        SqlFormat("delete * from `site list` where `group id`=%d", w.group),
        SqlFormat("delete from `site list` where `domain id`=%d", w.domain),
        SqlFormat("delete from block where domain=%d", w.domain),
        "DELETE FROM TempDirUsage",
        "delete from log",
    };
    for (const std::string& s : statements) {
        SCOPED_TRACE(s);
        EXPECT_NO_THROW(ExecuteSql(s));
    }
    CDBUser user;
    user.m_strFilter = SqlFormat("id=%d", w.alice);
    user.Open();
    EXPECT_EQ(user.m_Downloads, 1);
    EXPECT_EQ(user.m_Uploads, 1);
    // The subtree statements of a deletion, in their order.
    ExecuteSql(SqlFormat("insert into tempdirusage (id) values (%d)", w.docs));
    EXPECT_EQ(ExecuteSql("delete from files where id in (select id from tempdirusage)"), 1);
    EXPECT_EQ(ExecuteSql(SqlFormat("delete * from files where id=%d", w.file)), 1);
    EXPECT_EQ(ExecuteSql(SqlFormat("delete from files where userid=%d", w.alice)), 1);  // only the root was left
    EXPECT_EQ(ExecuteSql(SqlFormat("delete from users where domain=%d", w.domain)), 2);
    EXPECT_EQ(ExecuteSql(SqlFormat("delete from groups where id=%d", w.group)), 1);
}

INSTANTIATE_ON_BOTH_ENGINES(StatementFormsTest);

}  // namespace
