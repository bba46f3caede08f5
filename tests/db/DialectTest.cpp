// The dialect as a table of texts in and SQL out, on both engines, with its refusals.

#include "db/Dialect.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

namespace {

// One row serves both engines: the expected text is the same for SQLite and PostgreSQL as long as
// the values stay in the SQL.
struct Case {
    const char* source;  // nullptr: a statement
    const char* input;
    const char* expected;
};

// Names match in any case, bare, in backquotes or in brackets, and come out in the catalogue's
// spelling. In saved queries a qualified name can be one column, so users.id becomes "Users.ID".
// Yes and no turn into TRUE and FALSE, != into <>, and a minus sign is written as a token of its
// own, giving - 1. A subquery resolves its names against its own table.
const Case kFilters[] = {
    {"Files", "directory=yes", R"("Directory" = TRUE)"},
    {"Files", "parent=7 and directory=NO", R"("Parent" = 7 AND "Directory" = FALSE)"},
    {"Users", "`group`=5", R"("Group" = 5)"},
    {"Users", "group=5", R"("Group" = 5)"},
    {"Users", "[Space Limit]>0", R"("Space Limit" > 0)"},
    {"Files", "groupid=3 and size<0 and directory=yes and parent=0",
     R"("GroupID" = 3 AND "Size" < 0 AND "Directory" = TRUE AND "Parent" = 0)"},
    {"Files", "parent=0 and userid=2 and size>=0", R"("Parent" = 0 AND "UserID" = 2 AND "Size" >= 0)"},
    {"Files", "ID=9", R"("ID" = 9)"},
    {"Group Query", "`groups`.`id`=4", R"("Groups.ID" = 4)"},
    {"UserList", "users.id=4", R"("Users.ID" = 4)"},
    {"Comment Dir", "parent=3 and directory=NO", R"("Parent" = 3 AND "Directory" = FALSE)"},
    {"Log Report", "domain=2", R"("Domain" = 2)"},
    {"Directory", "parent=1 or (size<0 and groupid=2)", R"("Parent" = 1 OR ("Size" < 0 AND "GroupID" = 2))"},
    {"Site List", "`group id`=6", R"("Group ID" = 6)"},
    // Text values pass through untouched, keywords and names inside them included.
    {"Files", "name='O''Brien.txt'", R"("Name" = 'O''Brien.txt')"},
    {"Files", "name='yes and id=1 -- ;'", R"("Name" = 'yes and id=1 -- ;')"},
    {"Users", "login='anonymous' and domain=1", R"("Login" = 'anonymous' AND "Domain" = 1)"},
    {"Files", "size<>-1 and link!=0", R"("Size" <> - 1 AND "Link" <> 0)"},
    {"Files",
     "directory=YES and link=0 and parent in (select id from files where directory=yes and parent=0 and link=0)",
     R"("Directory" = TRUE AND "Link" = 0 AND "Parent" IN (SELECT "ID" FROM "Files" WHERE "Directory" = TRUE AND "Parent" = 0 AND "Link" = 0))"},
    {"Files", "name is null", R"("Name" IS NULL)"},
};

// The star of "delete *" is dropped. Names with a space keep their quotes, as in "Site List", and
// a column on the right of an assignment is resolved like the one on the left: uploads=uploads+1
// becomes "Uploads" = "Uploads" + 1.
const Case kStatements[] = {
    {nullptr, "delete * from files where id=5", R"(DELETE FROM "Files" WHERE "ID" = 5)"},
    {nullptr, "delete from `site list` where `domain id`=3", R"(DELETE FROM "Site List" WHERE "Domain ID" = 3)"},
    {nullptr, "delete * from `site list` where `group id`=3", R"(DELETE FROM "Site List" WHERE "Group ID" = 3)"},
    {nullptr, "UPDATE files SET groupid=1 WHERE groupid=2", R"(UPDATE "Files" SET "GroupID" = 1 WHERE "GroupID" = 2)"},
    {nullptr, "UPDATE users SET `group`=1 WHERE `group`=2", R"(UPDATE "Users" SET "Group" = 1 WHERE "Group" = 2)"},
    {nullptr, "update users set uploads=uploads+1 where id=9",
     R"(UPDATE "Users" SET "Uploads" = "Uploads" + 1 WHERE "ID" = 9)"},
    {nullptr, "update users set locked=NO where login='anonymous' and domain=1",
     R"(UPDATE "Users" SET "Locked" = FALSE WHERE "Login" = 'anonymous' AND "Domain" = 1)"},
    {nullptr, "DELETE FROM Files WHERE link IN (SELECT id FROM TempDirUsage)",
     R"(DELETE FROM "Files" WHERE "Link" IN (SELECT "ID" FROM "TempDirUsage"))"},
    {nullptr, "delete from files where id in (select id from tempdirusage)",
     R"(DELETE FROM "Files" WHERE "ID" IN (SELECT "ID" FROM "TempDirUsage"))"},
    {nullptr, "delete from log", R"(DELETE FROM "Log")"},
    {nullptr, "update files set parent=4 where id=5", R"(UPDATE "Files" SET "Parent" = 4 WHERE "ID" = 5)"},
    {nullptr, "insert into tempdirusage (id) values (12)", R"(INSERT INTO "TempDirUsage" ("ID") VALUES (12))"},
};

// Nulls count as the lowest value: first when ascending, last when descending. ASC is the default
// and is left out. A short name may stand for a qualified column if it is unique, so login in Log
// Report gives "Users_1.Login".
const Case kSorts[] = {
    {"Comment Dir", "files.name", R"("Files.Name" NULLS FIRST)"},
    {"Directory", "directory,files.name", R"("Directory" NULLS FIRST, "Files.Name" NULLS FIRST)"},
    {"Directory", "domain,userid,parent", R"("Domain" NULLS FIRST, "UserID" NULLS FIRST, "Parent" NULLS FIRST)"},
    {"Log Report", "domain,users_1.login,id", R"("Domain" NULLS FIRST, "Users_1.Login" NULLS FIRST, "ID" NULLS FIRST)"},
    {"Log Report", "domain,login,id", R"("Domain" NULLS FIRST, "Users_1.Login" NULLS FIRST, "ID" NULLS FIRST)"},
    {"User Report", "domain,login", R"("Domain" NULLS FIRST, "Login" NULLS FIRST)"},
    {"Users", "`group`, login", R"("Group" NULLS FIRST, "Login" NULLS FIRST)"},
    {"Files", "name desc, [Last Read] ASC", R"("Name" DESC NULLS LAST, "Last Read" NULLS FIRST)"},
};

// A text the dialect must reject, with the SQLSTATE and a piece of the message that tells the
// caller what was wrong.
struct Refusal {
    const char* source;  // nullptr: a statement; "sort:" prefix in input: a sort
    const char* input;
    const char* state;
    const char* named;  // the error must name this
};

// A short name that fits more than one column of a saved query is refused, not guessed. Two dashes
// do not start a comment: what follows is read as part of the expression, so the word comment is
// reported as an unknown column.
const Refusal kRefusals[] = {
    {"Users", "logn='x'", "42S22", "'logn'"},
    {"Comment Dir", "name='x'", "42S22", "Ambiguous column name 'name'"},
    {"UserList", "id=1", "42S22", "Ambiguous column name 'id'"},
    {"Files", "nosuch.name='x'", "42S22", "'nosuch.name'"},
    {"Files", "`Sizes`>0", "42S22", "'`Sizes`'"},
    {"Files", "name='unterminated", "42000", "Unterminated"},
    {"Files", "id=1; delete from files", "42000", "More than one statement"},
    {"Files", "id=1 -- comment", "42S22", "'comment'"},
    {"Files", "parent in (select id from nosuch)", "42S02", "'nosuch'"},
    {nullptr, "delete from nosuch where id=1", "42S02", "'nosuch'"},
    {nullptr, "update users set nosuch=1", "42S22", "'nosuch'"},
    {nullptr, "drop table files", "42000", "Not a statement"},
    {"Comment Dir", "sort:name", "42S22", "Ambiguous column name 'name'"},
    {"Files", "sort:size+1", "42000", "Expected ','"},
    {"Files", "sort:nosuch", "42S22", "'nosuch'"},
};

class DialectTest : public ::testing::TestWithParam<Engine> {
protected:
    // Built anew for each test from the engine parameter; no database is opened.
    CDialect dialect{GetParam()};
};

TEST_P(DialectTest, FiltersBecomeEngineSql)
{
    for (const Case& c : kFilters) {
        SCOPED_TRACE(c.input);
        const CatalogueSource* source = FindSource(c.source);
        ASSERT_NE(source, nullptr);
        // With false the literals stay in the SQL, which is why no parameters may come back.
        TranslatedSql out = dialect.Filter(*source, c.input, false);
        EXPECT_EQ(out.sql, c.expected);
        EXPECT_TRUE(out.params.empty());
    }
}

TEST_P(DialectTest, StatementsBecomeEngineSql)
{
    for (const Case& c : kStatements) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(dialect.Statement(c.input, false).sql, c.expected);
    }
}

TEST_P(DialectTest, SortsResolveNamesAndPlaceNullsFirst)
{
    for (const Case& c : kSorts) {
        SCOPED_TRACE(c.input);
        // Sort takes no flag for binding, unlike Filter and Statement.
        EXPECT_EQ(dialect.Sort(*FindSource(c.source), c.input), c.expected);
    }
}

TEST_P(DialectTest, RefusesUnknownAmbiguousAndMalformedTextsNamingThem)
{
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.input);
        std::string input = r.input;
        // Picks the entry point for each row: no source means a statement, a leading "sort:" a
        // sort, and the rest are filters. substr(5) removes the five characters of the prefix.
        try {
            if (!r.source)
                dialect.Statement(input, false);
            else if (input.rfind("sort:", 0) == 0)
                dialect.Sort(*FindSource(r.source), input.substr(5));
            else
                dialect.Filter(*FindSource(r.source), input, false);
            // Reached only if the text was accepted. ADD_FAILURE does not return, so the remaining
            // rows are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.SqlState(), r.state);
            EXPECT_NE(e.Message().find(r.named), std::string::npos) << e.Message();
        }
    }
}

// With true each literal becomes a question mark and its value moves to params. Filters that
// differ only in their values then share one SQL text, and so can share a prepared statement.
TEST_P(DialectTest, BoundLiteralsLeaveOneShapePerFilter)
{
    const CatalogueSource& files = *FindSource("Files");
    TranslatedSql a = dialect.Filter(files, "parent=7 and name='a''b'", true);
    TranslatedSql b = dialect.Filter(files, "parent=8 and name='other'", true);
    // citext compares without regard to case. PostgreSQL needs the cast because a bare parameter
    // carries no such type; SQLite gets the plain mark.
    const char* text = GetParam() == Engine::PostgreSQL ? R"("Parent" = ? AND "Name" = CAST(? AS citext))"
                                                        : R"("Parent" = ? AND "Name" = ?)";
    EXPECT_EQ(a.sql, text);
    EXPECT_EQ(b.sql, a.sql);
    // An assertion, because the lines below index both elements.
    ASSERT_EQ(a.params.size(), 2u);
    EXPECT_EQ(a.params[0].kind, SqlParam::Kind::Integer);
    EXPECT_EQ(a.params[0].integer, 7);
    EXPECT_EQ(a.params[1].kind, SqlParam::Kind::Text);
    EXPECT_EQ(a.params[1].text, "a'b");  // the value itself, quotes undoubled
    // A text value compared with a date is typed as a date on PostgreSQL.
    TranslatedSql d = dialect.Filter(*FindSource("Log"), "timestamp<'2030-01-01 00:00:00' and ip='x'", true);
    // The cast follows the column being compared, not the literal: both values are quoted texts,
    // yet one becomes a timestamp and the other citext.
    EXPECT_EQ(d.sql, GetParam() == Engine::PostgreSQL
                         ? R"("TimeStamp" < CAST(? AS timestamp) AND "IP" = CAST(? AS citext))"
                         : R"("TimeStamp" < ? AND "IP" = ?)");
}

// ShapeOf sees only the text, with no dialect and no source. Its values must equal those of the
// full translation in number, order and kind, or SQL translated for one text could not be run with
// the values of another text of the same shape.
TEST_P(DialectTest, ShapesCarryTheValuesOfTheBoundTranslation)
{
    for (const Case& c : kFilters) {
        SCOPED_TRACE(c.input);
        std::string shape;
        std::vector<SqlParam> values;
        ASSERT_TRUE(ShapeOf(c.input, shape, values));
        EXPECT_EQ(values, dialect.Filter(*FindSource(c.source), c.input, true).params);
    }
    for (const Case& c : kStatements) {
        SCOPED_TRACE(c.input);
        std::string shape;
        std::vector<SqlParam> values;
        ASSERT_TRUE(ShapeOf(c.input, shape, values));
        EXPECT_EQ(values, dialect.Statement(c.input, true).params);
    }
    std::string a, b;
    std::vector<SqlParam> va, vb;
    ASSERT_TRUE(ShapeOf("parent=7 and name='x'", a, va));
    ASSERT_TRUE(ShapeOf("parent=12 and name='it''s'", b, vb));
    // 7 against 12 and 'x' against 'it''s' differ only in their literals, so the shapes are equal;
    // the doubled quote does not end the text early.
    EXPECT_EQ(a, b);
    ASSERT_TRUE(ShapeOf("parent7=1", b, vb));  // a digit inside a name is part of the name
    EXPECT_NE(a, b);
    // An unterminated text has no shape, and the caller is told by false instead of an exception.
    EXPECT_FALSE(ShapeOf("name='open", b, vb));
}

INSTANTIATE_TEST_SUITE_P(Engines, DialectTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return info.param == Engine::PostgreSQL ? "PostgreSQL" : "SQLite"; });

TEST(SqlEscape, DoublesEverySingleQuoteAndNothingElse)
{
    // Backslash is an ordinary character here, so the quote after it is still doubled. Percent and
    // underscore pass unchanged, which means the result is not escaped for use as a LIKE pattern.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"a\\'b", "a\\''b"}, {"--;%_\"", "--;%_\""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SqlEscape(in), out) << in;
    // SqlFormat inserts the text as it is. The caller has to escape each value, and exactly once:
    // a second pass would turn it''s into it''''s.
    EXPECT_EQ(SqlFormat("parent=%d and name='%s'", 3, SqlEscape("it's").c_str()), "parent=3 and name='it''s'");
}

TEST(QuoteName, DoublesDoubleQuotes)
{
    CDialect d(Engine::SQLite);
    EXPECT_EQ(d.QuoteName("Space Limit"), "\"Space Limit\"");
    // A double quote inside a name would otherwise end it, so a"b becomes "a""b".
    EXPECT_EQ(d.QuoteName("a\"b"), "\"a\"\"b\"");
}

}  // namespace
