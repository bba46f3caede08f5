// The record classes on both engines: every class reads, inserts read back their IDs, only
// changed members are written, nulls survive, and the edge cases of the schema hold.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/QueryRecords.h"
#include "db/StorableText.h"
#include "db/TableRecords.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using RecordLayerTest = EngineTest;

template <class R>
long CountRows(const std::string& filter)
{
    R r;
    r.m_strFilter = filter;
    r.Open();
    return r.GetRecordCount();
}

TEST_P(RecordLayerTest, EveryClassOpensAndReads)
{
    TestWorld w = BuildWorld();
    AddEntry(w.domain, w.bob, w.group, w.root, "to-docs", true, 0, w.docs);
    ExecuteSql(SqlFormat("insert into tempdirusage (id) values (%d)", w.docs));
    ExecuteSql(SqlFormat("insert into `site list` (`group id`, `site id`, `domain id`) values (%d, 11, %d)", w.group,
                         w.domain));
    ExecuteSql("insert into block (domain, sequence, allow, [ip1 lo], [ip1 hi]) values (1, 1, yes, 10, 10)");
    {
        CDBLog log;
        log.Open();
        log.AddNew();
        log.m_UserID = w.alice;
        log.m_ActionID = 2;
        log.m_FileID = w.file;
        log.m_IP = "10.0.0.1";
        log.Update();
    }
    auto opened = [](CRecordset& r, const std::string& filter) {
        r.m_strFilter = filter;
        r.Open();
        EXPECT_FALSE(r.IsEOF()) << r.Layout().source->name << " with " << filter;
    };

    CDBHome home;
    opened(home, "name='default'");
    EXPECT_EQ(home.m_ID, w.domain);
    CDBUser user;
    opened(user, SqlFormat("id=%d", w.alice));
    EXPECT_EQ(user.m_Login, "alice");
    CDBGroup group;
    opened(group, SqlFormat("id=%d", w.group));
    EXPECT_EQ(group.m_Name, "staff");
    CDBFile file;
    opened(file, SqlFormat("id=%d", w.file));
    EXPECT_EQ(file.m_Size.Value(), 5LL << 30);
    CDBPathFind path;
    opened(path, SqlFormat("id=%d", w.file));
    EXPECT_EQ(path.m_Name, "readme.txt");
    EXPECT_EQ(path.m_Parent, w.docs);
    CDBBlock block;
    opened(block, "`domain`=1");
    EXPECT_TRUE(block.m_Allow.Value());
    EXPECT_EQ(block.m_IP1Hi, 10);
    CDBLog log;
    opened(log, "actionid=2");
    EXPECT_EQ(log.m_IP, "10.0.0.1");
    CDBSite site;
    opened(site, "id=11");
    EXPECT_EQ(site.m_Name, "WHO");
    EXPECT_EQ(site.m_Help, "SITE WHO");
    CDBSiteList siteList;
    opened(siteList, SqlFormat("`group id`=%d", w.group));
    EXPECT_EQ(siteList.m_SiteID, 11);
    CTempDirUsage temp;
    opened(temp, "");
    EXPECT_EQ(temp.m_ID, w.docs);
    CDBCommentDir comment;
    opened(comment, SqlFormat("parent=%d and directory=NO", w.docs));
    EXPECT_EQ(comment.m_FilesName, "readme.txt");
    EXPECT_EQ(comment.m_GroupsName, "staff");
    EXPECT_EQ(comment.m_Login, "alice");
    CDBDirectory dir;
    opened(dir, SqlFormat("id=%d", w.docs));
    EXPECT_EQ(dir.m_FilesName, "docs");
    EXPECT_TRUE(dir.m_Directory.Value());
    EXPECT_EQ(dir.m_GroupsName, "staff");
    CDBDirList dirList;
    opened(dirList, SqlFormat("parent=%d", w.root));
    std::set<std::string> dirNames;
    for (; !dirList.IsEOF(); dirList.MoveNext())
        dirNames.insert(dirList.m_Name);
    EXPECT_EQ(dirNames, (std::set<std::string>{"docs", "to-docs"}));
    CDBDirsToKill kill;
    opened(kill, "");
    EXPECT_EQ(kill.m_ID, w.docs);
    CDBDirUse use;
    opened(use, "");
    EXPECT_EQ(use.m_Name, "to-docs");
    EXPECT_EQ(use.m_Login, "bob");
    CDBFileUsage usage;
    opened(usage, SqlFormat("userid=%d", w.alice));
    EXPECT_EQ(usage.m_SumOfSize.Value(), 5LL << 30);
    CDBGroupQuery gq;
    opened(gq, SqlFormat("`groups`.`id`=%d", w.group));
    EXPECT_EQ(gq.m_HomeName, "Default");
    EXPECT_EQ(gq.m_HomeID, w.domain);
    CDBReportLog report;
    opened(report, SqlFormat("domain=%d", w.domain));
    EXPECT_EQ(report.m_FilesName, "readme.txt");
    EXPECT_EQ(report.m_ActionListName, "LogDOWNLOAD");
    EXPECT_EQ(report.m_Users1Login, "alice");
    CDBUserGroup ug;
    opened(ug, SqlFormat("domain=%d", w.domain));
    EXPECT_EQ(ug.m_Name, "staff");
    CDBUserReport ur;
    opened(ur, SqlFormat("domain=%d and id=%d", w.domain, w.alice));
    EXPECT_EQ(ur.m_SumOfSize.Value(), 5LL << 30);
    EXPECT_EQ(ur.m_CountOfSize, 3);  // root, docs, readme
    CDBUserShort us;
    opened(us, SqlFormat("users.id=%d", w.bob));
    EXPECT_EQ(us.m_Name, "Default");
    EXPECT_EQ(us.m_HomeID, w.domain);
    EXPECT_EQ(us.m_Login, "bob");
}

TEST_P(RecordLayerTest, InsertThenRequeryReadsTheAssignedId)
{
    CDBHome home;
    home.m_strFilter = "name='first'";
    home.Open();
    EXPECT_TRUE(home.IsBOF() && home.IsEOF());
    std::set<std::int64_t> ids;
    for (const char* name : {"first", "second"}) {
        home.AddNew();
        home.m_Name = name;
        home.Update();
        ids.insert(home.GetLastInsertedId());
        home.m_strFilter = SqlFormat("name='%s'", name);
        home.Requery();
        ASSERT_FALSE(home.IsEOF());
        EXPECT_EQ(home.m_ID.Value(), home.GetLastInsertedId());
        EXPECT_GT(home.m_ID, 0);
    }
    EXPECT_EQ(ids.size(), 2u);
}

TEST_P(RecordLayerTest, UnsetColumnsTakeTheirDefaults)
{
    CDBFile file;
    file.Open();
    file.AddNew();
    file.m_Name = "plain";
    file.Update();
    file.m_strFilter = "name='plain'";
    file.Requery();
    ASSERT_FALSE(file.IsEOF());
    EXPECT_EQ(file.m_Size.Value(), 0);
    EXPECT_FALSE(file.m_Directory.Value());
    EXPECT_FALSE(file.m_OtherWrite.Value());
    EXPECT_EQ(file.m_Title, "");
    EXPECT_FALSE(file.IsFieldNull(file.m_Title));
    EXPECT_EQ(file.m_Downloads, 0);
    EXPECT_TRUE(file.IsFieldNull(file.m_Created));  // dates have no default
    // A root inserted without a Size is found by both user-root filters.
    CDBFile root;
    root.Open();
    root.AddNew();
    root.m_Directory = true;
    root.m_Parent = 0;
    root.m_UserID = 77;
    root.Update();
    EXPECT_EQ(CountRows<CDBFile>("userid=77 and parent=0"), 1);
    EXPECT_EQ(CountRows<CDBFile>("parent=0 and userid=77 and size>=0"), 1);
}

TEST_P(RecordLayerTest, MemberDefaultsBeforeAnyRow)
{
    const std::int64_t before = DbNow();
    CDBFile file;
    CDBLog log;
    CDBUser user;
    EXPECT_GE(file.m_Created.Value(), before);
    EXPECT_GE(file.m_LastRead.Value(), before);
    EXPECT_GE(file.m_Modified.Value(), before);
    EXPECT_GE(log.m_TimeStamp.Value(), before);
    EXPECT_TRUE(user.m_DeleteOwnFiles.Value() && user.m_OverwriteOwnFiles.Value() && user.m_RenameOwnFiles.Value());
    EXPECT_EQ(user.m_ID, 0);
    EXPECT_EQ(user.m_Login, "");
}

TEST_P(RecordLayerTest, OnlyChangedMembersAreWritten)
{
    TestWorld w = BuildWorld();
    CDBUser user;
    user.m_strFilter = SqlFormat("id=%d", w.alice);
    user.Open();
    ASSERT_FALSE(user.IsEOF());
    user.Edit();
    user.m_City = "Lyon";
    // Another writer changes another column meanwhile; the update must not put it back.
    ExecuteSql(SqlFormat("update users set country='Peru', downloads=downloads+4 where id=%d", w.alice));
    user.Update();
    user.Requery();
    EXPECT_EQ(user.m_City, "Lyon");
    EXPECT_EQ(user.m_Country, "Peru");
    EXPECT_EQ(user.m_Downloads, 4);
    // An Edit that changes nothing writes nothing.
    ExecuteSql(SqlFormat("update users set city='Oslo' where id=%d", w.alice));
    user.Edit();
    user.Update();
    user.Requery();
    EXPECT_EQ(user.m_City, "Oslo");
}

TEST_P(RecordLayerTest, NullsAreWrittenAndReadBack)
{
    TestWorld w = BuildWorld();
    CDBFile file;
    file.m_strFilter = SqlFormat("id=%d", w.file);
    file.Open();
    file.Edit();
    file.SetFieldNull(file.m_Title);
    file.SetFieldNull(file.m_Size);
    file.SetFieldNull(file.m_Modified);
    file.m_Description = "";
    file.Update();
    file.Requery();
    EXPECT_TRUE(file.IsFieldNull(file.m_Title));
    EXPECT_TRUE(file.IsFieldNull(file.m_Size));
    EXPECT_TRUE(file.IsFieldNull(file.m_Modified));
    EXPECT_EQ(file.m_Size.Value(), 0);
    EXPECT_FALSE(file.IsFieldNull(file.m_Description));  // empty is not null
    EXPECT_FALSE(file.IsFieldNull(file.m_Name));
    EXPECT_EQ(CountRows<CDBFile>("title is null"), 1);
}

TEST_P(RecordLayerTest, ValuesRoundTripAtTheirWidths)
{
    TestWorld w = BuildWorld();
    const std::int64_t stamp = ParseDbTime("2031-07-04 23:59:58");
    const std::string accented = "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x82\xAC";  // "Grüße €"
    CDBUser user;
    user.m_strFilter = SqlFormat("id=%d", w.bob);
    user.Open();
    user.Edit();
    user.m_LastOn = stamp;
    user.m_MaxUsers = 255;
    user.m_Ratio = 100;
    user.m_Locked = true;
    user.m_SpaceLimit = 2147483647;
    user.m_Notes = accented;
    user.Update();
    user.Requery();
    EXPECT_EQ(user.m_LastOn.Value(), stamp);
    EXPECT_EQ(user.m_MaxUsers, 255);
    EXPECT_EQ(user.m_Ratio, 100);
    EXPECT_TRUE(user.m_Locked.Value());
    EXPECT_EQ(user.m_SpaceLimit, 2147483647);
    EXPECT_EQ(user.m_Notes, accented);
    EXPECT_EQ(CountRows<CDBUser>("locked=yes"), 1);
    EXPECT_EQ(CountRows<CDBUser>("[last on]>'2031-07-04 23:59:57' and [last on]<'2031-07-05 00:00:00'"), 1);
    // Sizes beyond 32 bits, alone and summed.
    AddEntry(w.domain, w.alice, w.group, w.docs, "big.iso", false, 3LL << 30);
    CDBFileUsage usage;
    usage.m_strFilter = SqlFormat("userid=%d", w.alice);
    usage.Open();
    EXPECT_EQ(usage.m_SumOfSize.Value(), 8LL << 30);
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("size>%lld", 4LL << 30)), 1);
}

TEST_P(RecordLayerTest, TextIsCutAt255AndMemoAt2048Characters)
{
    TestWorld w = BuildWorld();
    std::string longText(300, 'x');
    std::string longMemo;
    for (int i = 0; i < 1500; ++i)
        longMemo += "\xC3\xA9";  // 1500 two-byte characters
    longMemo += std::string(1000, 'm');
    CDBHome home;
    home.m_strFilter = SqlFormat("id=%d", w.domain);
    home.Open();
    home.Edit();
    home.m_TextHeader = longText;
    home.m_MOTD = longMemo;
    home.Update();
    home.Requery();
    EXPECT_EQ(home.m_TextHeader.Value(), std::string(255, 'x'));
    std::string expected;
    for (int i = 0; i < 1500; ++i)
        expected += "\xC3\xA9";
    expected += std::string(548, 'm');
    EXPECT_EQ(home.m_MOTD.Value(), expected);
}

TEST_P(RecordLayerTest, TextComparesAndSortsWithoutCase)
{
    TestWorld w = BuildWorld();
    for (const char* name : {"beta", "Alpha", "GAMMA"})
        AddEntry(w.domain, w.alice, w.group, w.root, name, false);
    EXPECT_EQ(CountRows<CDBFile>("name='README.TXT'"), 1);
    EXPECT_EQ(CountRows<CDBFile>("name='alpha' and parent>0"), 1);
    CDBCommentDir list;
    list.m_strFilter = SqlFormat("parent=%d and directory=NO", w.root);
    list.m_strSort = "files.name";
    list.Open();
    std::vector<std::string> names;
    for (; !list.IsEOF(); list.MoveNext())
        names.push_back(list.m_FilesName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));
}

TEST_P(RecordLayerTest, NullsSortFirstAscendingAndLastDescending)
{
    for (const char* title : {"b", "a"}) {
        CDBFile f;
        f.Open();
        f.AddNew();
        f.m_Title = title;
        f.m_Parent = 999;
        f.Update();
    }
    CDBFile noTitle;
    noTitle.Open();
    noTitle.AddNew();
    noTitle.m_Parent = 999;
    noTitle.SetFieldNull(noTitle.m_Title);
    noTitle.Update();
    for (const auto& [sort, expected] :
         {std::pair<const char*, std::vector<std::string>>{"title", {"<null>", "a", "b"}},
          {"title desc", {"b", "a", "<null>"}}}) {
        CDBFile f;
        f.m_strFilter = "parent=999";
        f.m_strSort = sort;
        f.Open();
        std::vector<std::string> got;
        for (; !f.IsEOF(); f.MoveNext())
            got.push_back(f.IsFieldNull(f.m_Title) ? "<null>" : f.m_Title.Value());
        EXPECT_EQ(got, expected) << sort;
    }
}

TEST_P(RecordLayerTest, GroupSharedDirectoryIsNeverAUserRoot)
{
    TestWorld w = BuildWorld();
    CDBFile shared;
    shared.Open();
    shared.AddNew();
    shared.m_Directory = true;
    shared.m_Parent = 0;
    shared.m_Size = -1;
    shared.m_GroupID = w.group;
    shared.m_UserID = w.alice;
    shared.Update();
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("groupid=%d and size<0 and directory=yes and parent=0", w.group)), 1);
    CDBFile roots;
    roots.m_strFilter = SqlFormat("parent=0 and userid=%d and size>=0", w.alice);
    roots.Open();
    ASSERT_EQ(roots.GetRecordCount(), 1);
    EXPECT_EQ(roots.m_ID, w.root);
    // Negative sizes are markers, not bytes.
    CDBFileUsage usage;
    usage.m_strFilter = SqlFormat("userid=%d", w.alice);
    usage.Open();
    EXPECT_EQ(usage.m_SumOfSize.Value(), 5LL << 30);
}

TEST_P(RecordLayerTest, LogRowsWithoutAFileAppearInTheReport)
{
    TestWorld w = BuildWorld();
    for (int action : {3, 4}) {
        CDBLog log;
        log.Open();
        log.AddNew();
        log.m_UserID = w.bob;
        log.m_ActionID = action;
        log.m_FileID = 0;
        log.m_TimeStamp = DbNow();
        log.Update();
    }
    CDBLog orphan;  // a user that no longer exists: still reported
    orphan.Open();
    orphan.AddNew();
    orphan.m_UserID = 4242;
    orphan.m_ActionID = 1;
    orphan.Update();
    CDBReportLog report;
    report.m_strSort = "id";
    report.Open();
    ASSERT_EQ(report.GetRecordCount(), 3);
    EXPECT_EQ(report.m_FilesName, "");
    EXPECT_FALSE(report.IsFieldNull(report.m_FilesName));
    EXPECT_EQ(report.m_ActionListName, "LogLOGIN");
    EXPECT_EQ(report.m_Users1Login, "bob");
    report.m_strFilter = SqlFormat("domain=%d", w.domain);
    report.m_strSort = "domain,users_1.login,id";
    report.Requery();
    EXPECT_EQ(report.GetRecordCount(), 2);
}

TEST_P(RecordLayerTest, BlockRuleOverEveryRangeMatchesEveryAddress)
{
    CDBBlock rule;
    rule.Open();
    rule.AddNew();
    rule.m_Domain = 1;
    rule.m_Sequence = 1;
    rule.m_Allow = false;
    for (DbShort* lo : {&rule.m_IP1Lo, &rule.m_IP2Lo, &rule.m_IP3Lo, &rule.m_IP4Lo})
        *lo = 0;
    for (DbShort* hi : {&rule.m_IP1Hi, &rule.m_IP2Hi, &rule.m_IP3Hi, &rule.m_IP4Hi})
        *hi = 255;
    rule.Update();
    CDBBlock rules;
    rules.m_strFilter = "`domain`=1";
    rules.m_strSort = "sequence";
    rules.Open();
    ASSERT_FALSE(rules.IsEOF());
    for (int a : {0, 127, 255}) {
        bool inside = rules.m_IP1Lo <= a && a <= rules.m_IP1Hi && rules.m_IP2Lo <= a && a <= rules.m_IP2Hi &&
                      rules.m_IP3Lo <= a && a <= rules.m_IP3Hi && rules.m_IP4Lo <= a && a <= rules.m_IP4Hi;
        EXPECT_TRUE(inside) << a;
    }
    EXPECT_FALSE(rules.m_Allow.Value());
}

TEST_P(RecordLayerTest, DeleteAndEditTouchOnlyTheCurrentRowAlsoWithoutAKey)
{
    // Two identical rows in a table without a key: the row locator tells them apart.
    for (int i = 0; i < 2; ++i)
        ExecuteSql("insert into tempdirusage (id) values (5)");
    ExecuteSql("insert into tempdirusage (id) values (6)");
    CTempDirUsage temp;
    temp.m_strFilter = "id=5";
    temp.Open();
    ASSERT_EQ(temp.GetRecordCount(), 2);
    temp.Delete();
    temp.MoveNext();
    ASSERT_FALSE(temp.IsEOF());
    temp.Edit();
    temp.m_ID = 7;
    temp.Update();
    EXPECT_EQ(CountRows<CTempDirUsage>("id=5"), 0);
    EXPECT_EQ(CountRows<CTempDirUsage>("id=7"), 1);
    EXPECT_EQ(CountRows<CTempDirUsage>("id=6"), 1);

    TestWorld w = BuildWorld();
    CDBFile file;
    file.m_strFilter = SqlFormat("parent=%d", w.docs);
    file.Open();
    file.Delete();
    EXPECT_THROW(file.Edit(), CDBException);  // the deleted row is gone
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("id=%d", w.file)), 0);
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("id=%d", w.docs)), 1);
}

TEST_P(RecordLayerTest, ReadOnlySourcesRefuseChanges)
{
    CDBSite site;
    site.Open();
    EXPECT_EQ(site.GetRecordCount(), 11);
    EXPECT_FALSE(site.CanUpdate());
    EXPECT_THROW(site.AddNew(), CDBException);
    EXPECT_THROW(site.Edit(), CDBException);
    CDBDirectory dir;
    dir.Open();
    EXPECT_THROW(dir.AddNew(), CDBException);
}

TEST_P(RecordLayerTest, SiteCommandsHoldTheElevenCommandsInOrder)
{
    CDBSite site;
    site.m_strSort = "id";
    site.Open();
    std::vector<std::string> names;
    for (int id = 1; !site.IsEOF(); site.MoveNext(), ++id) {
        EXPECT_EQ(site.m_ID, id);
        EXPECT_FALSE(site.m_Help.Value().empty());
        names.push_back(site.m_Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ALLOW", "ANON", "CHGRP", "CHMOD", "CHOWN", "DENY", "IDLE", "KICK",
                                               "MSG", "UMSG", "WHO"}));
}

TEST_P(RecordLayerTest, DirsToDeleteListsEveryDirectoryAfterThoseInsideIt)
{
    TestWorld w = BuildWorld();
    const std::int32_t a = AddEntry(w.domain, w.alice, w.group, w.root, "a", true);
    const std::int32_t b = AddEntry(w.domain, w.alice, w.group, a, "b", true);
    const std::int32_t c = AddEntry(w.domain, w.alice, w.group, b, "c", true);
    const std::int32_t d = AddEntry(w.domain, w.alice, w.group, a, "d", true);
    const std::int32_t plain = AddEntry(w.domain, w.alice, w.group, c, "f.txt", false);
    // Listed top-down, as a subtree walk collects them; files are not directories.
    for (std::int32_t id : {a, b, c, d, plain})
        ExecuteSql(SqlFormat("insert into tempdirusage (id) values (%d)", id));
    CDBDirsToKill kill;
    kill.Open();
    std::vector<std::int32_t> order;
    for (; !kill.IsEOF(); kill.MoveNext())
        order.push_back(kill.m_ID);
    ASSERT_EQ(order.size(), 4u);
    auto at = [&](std::int32_t id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_LT(at(c), at(b));
    EXPECT_LT(at(b), at(a));
    EXPECT_LT(at(d), at(a));
}

TEST_P(RecordLayerTest, OpenByIdTellsWhetherTheRowExists)
{
    TestWorld w = BuildWorld();
    CDBFile file;
    EXPECT_TRUE(file.OpenById(w.file));
    EXPECT_EQ(file.m_Name, "readme.txt");
    EXPECT_EQ(file.m_strFilter, SqlFormat("ID=%d", w.file));
    EXPECT_FALSE(file.OpenById(w.file + 1000));
    EXPECT_TRUE(file.IsEOF());
}

TEST_P(RecordLayerTest, EmptyResultLeavesBothEndsTrueAndMovingPastTheEndFails)
{
    CDBUser user;
    user.m_strFilter = "login='nobody'";
    user.Open();
    EXPECT_TRUE(user.IsBOF());
    EXPECT_TRUE(user.IsEOF());
    EXPECT_EQ(user.m_Login, "");
    EXPECT_THROW(user.MoveNext(), CDBException);
    EXPECT_THROW(user.Edit(), CDBException);
}

// Each value is stored as a file name next to the others; each must find exactly its own row,
// and a statement naming it must change that row only.
TEST_P(RecordLayerTest, HostileTextValuesFindExactlyTheirRow)
{
    TestWorld w = BuildWorld();
    const std::vector<std::string> hostile = {"O'Brien.txt", "''",         "'",           "a\\b",
                                              "a\\'b",       "x'--",       "--",          "'; delete from files; --",
                                              ";",           "100%",       "%",           "_",
                                              "a_b",         "\"quoted\"", "`tick`",      "[bracket]",
                                              "yes",         "tab\there",  "line\nbreak", "' or '1'='1"};
    for (const std::string& name : hostile)
        AddEntry(w.domain, w.alice, w.group, w.docs, name, false, 1);
    const long total = CountRows<CDBFile>("");
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        CDBFile file;
        file.m_strFilter = SqlFormat("parent=%d and name='%s'", w.docs, SqlEscape(name).c_str());
        file.Open();
        ASSERT_EQ(file.GetRecordCount(), 1);
        EXPECT_EQ(file.m_Name.Value(), name);
        EXPECT_EQ(ExecuteSql(SqlFormat("update files set title='%s', size=size+1 where parent=%d and name='%s'",
                                       SqlEscape(name).c_str(), w.docs, SqlEscape(name).c_str())),
                  1);
        file.Requery();
        EXPECT_EQ(file.m_Title.Value(), name);
    }
    EXPECT_EQ(CountRows<CDBFile>(""), total);
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("parent=%d and size=2", w.docs)), static_cast<long>(hostile.size()));
    EXPECT_EQ(CountRows<CDBFile>(SqlFormat("id=%d and size=%lld", w.file, 5LL << 30)), 1);  // untouched
}

TEST_P(RecordLayerTest, NamesKeepTheirBytesAndOnlyPostgreSQLRefusesTextThatIsNotUtf8)
{
    TestWorld w = BuildWorld();
    auto find = [&](const std::string& name) {
        CDBFile file;
        file.m_strFilter = SqlFormat("parent=%d and name='%s'", w.docs, SqlEscape(name).c_str());
        file.Open();
        std::vector<std::string> names;
        for (; !file.IsEOF(); file.MoveNext())
            names.push_back(file.m_Name.Value());
        return names;
    };
    // Beyond ASCII, names differ by their bytes: "\u00e4.txt" and "\u00f6.txt" are two rows.
    const std::vector<std::string> names = {"Gr\u00fc\u00dfe.txt", "\u65e5\u672c\u8a9e.txt", "\u00e4.txt",
                                            "\u00f6.txt"};
    for (const std::string& name : names)
        AddEntry(w.domain, w.alice, w.group, w.docs, name, false, 1);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(DatabaseCanStore(name));
        EXPECT_EQ(find(name), std::vector<std::string>{name});
    }
    // ASCII letters compare without case on both engines, the rest byte for byte.
    EXPECT_EQ(find("GR\u00fc\u00dfE.TXT"), std::vector<std::string>{"Gr\u00fc\u00dfe.txt"});

    const std::string latin1 = "caf\xe9.txt";
    const long before = CountRows<CDBFile>("");
    if (engine() == Engine::SQLite) {
        EXPECT_TRUE(DatabaseCanStore(latin1));
        AddEntry(w.domain, w.alice, w.group, w.docs, latin1, false, 1);
        EXPECT_EQ(find(latin1), std::vector<std::string>{latin1});
    } else {
        // The database refuses it with an error, in a statement and in a filter alike.
        EXPECT_FALSE(DatabaseCanStore(latin1));
        EXPECT_THROW(AddEntry(w.domain, w.alice, w.group, w.docs, latin1, false, 1), CDBException);
        EXPECT_THROW(find(latin1), CDBException);
        EXPECT_EQ(CountRows<CDBFile>(""), before);
        EXPECT_FALSE(DatabaseCanStore(std::string("a\0b", 3)));
    }
}

INSTANTIATE_ON_BOTH_ENGINES(RecordLayerTest);

}  // namespace

TEST_P(RecordLayerTest, EveryStatementRunIsCountedAndShownToTheObserver)
{
    CStatementWatch& watch = Database().Statements();
    std::vector<std::string> seen;
    watch.SetObserver([&](const std::string& sql) { seen.push_back(sql); });
    const std::uint64_t before = watch.Count();
    CDBHome home;
    home.Open();  // no filter: nothing runs yet
    EXPECT_EQ(watch.Count(), before);
    home.AddNew();
    home.m_Name = "Counted";
    home.Update();
    home.m_strFilter = "name='Counted'";
    home.Requery();
    ExecuteSql("delete from home where name='Nobody'");
    watch.SetObserver({});
    home.Requery();  // counted, no longer shown
    // SQLite reads the new row's key with a statement of its own.
    EXPECT_EQ(watch.Count(), before + seen.size() + 1);
    std::vector<std::string> onHome;
    for (const std::string& sql : seen)
        if (sql.find("\"Home\"") != std::string::npos)
            onHome.push_back(sql.substr(0, sql.find(' ')));
    EXPECT_EQ(onHome, (std::vector<std::string>{"INSERT", "SELECT", "DELETE"}));
    EXPECT_EQ(seen.size(), GetParam() == Engine::SQLite ? 4u : 3u);
}
