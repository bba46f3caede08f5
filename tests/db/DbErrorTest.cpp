// Error texts never show a password, whatever form the connect string takes.

#include "db/DbError.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskPassword, HidesEveryPasswordValue)
{
    // The key matches in either case and keeps its spelling. A semicolon inside braces belongs to
    // the value, an empty value is masked too, and pwd inside xpwd is no key.
    const std::pair<const char*, const char*> cases[] = {
        {"DSN=a;UID=b;PWD=secret", "DSN=a;UID=b;PWD=***"},
        {"pwd=secret;DSN=a", "pwd=***;DSN=a"},
        {"DSN=a;PWD={se;cret};UID=b", "DSN=a;PWD=***;UID=b"},
        {"DSN=a;UID=b;PWD=", "DSN=a;UID=b;PWD=***"},
        {"DSN=xpwd=1", "DSN=xpwd=1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MaskPassword(in), out) << in;
    // Given the password itself, masking works on free text without a PWD key.
    EXPECT_EQ(MaskPassword("login failed for hunter2", "hunter2"), "login failed for ***");
    EXPECT_EQ(PasswordOf("DSN=a;UID=b;PWD=hunter2"), "hunter2");
    // Inside braces }} stands for one }, so {x;}}y} reads as x;}y.
    EXPECT_EQ(PasswordOf("DSN=a;pwd={x;}}y};UID=b"), "x;}y");
    EXPECT_EQ(PasswordOf("DSN=a;UID=b"), "");
}

TEST(DbException, CarriesMessageAndSqlState)
{
    CDBException e("no such table", "42S02", 7);
    EXPECT_EQ(e.Message(), "no such table");
    EXPECT_EQ(e.SqlState(), "42S02");
    EXPECT_EQ(e.NativeError(), 7);
    EXPECT_STREQ(e.what(), "no such table (SQLSTATE 42S02)");
}

}  // namespace
