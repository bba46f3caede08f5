#include "accounts/PasswordHash.h"
#include "ftp/AccountSlots.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountSlots, LimitCountsConcurrentSessions)
{
    auto& slots = CAccountSlots::Instance();
    const int user = 424242;
    EXPECT_TRUE(slots.Take(user, 2));
    EXPECT_TRUE(slots.Take(user, 2));
    EXPECT_FALSE(slots.Take(user, 2));
    slots.GiveBack(user);
    EXPECT_TRUE(slots.Take(user, 2));
    slots.GiveBack(user);
    slots.GiveBack(user);
    EXPECT_EQ(slots.Count(user), 0);
    EXPECT_FALSE(slots.Take(user, 0));  // Max Users 0 never logs in
    EXPECT_FALSE(slots.Take(user, -1));
    EXPECT_EQ(slots.Count(user), 0);
    slots.GiveBack(user);  // nothing to give back: no effect
    EXPECT_EQ(slots.Count(user), 0);
}

TEST(PasswordHash, MatchesIgnoringCase)
{
    const std::string hash = HashPassword("Secret42");
    ASSERT_TRUE(IsPasswordHash(hash)) << hash;
    EXPECT_NE(hash.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(hash.find("ecret"), std::string::npos);
    struct Case {
        std::string stored;
        const char* typed;
        bool match;
    } cases[] = {
        {hash, "secret42", true},
        {hash, "SECRET42", true},
        {hash, "secret43", false},
        {hash, "", false},
        {"PlainText", "plaintext", true},  // legacy plain text holding capitals
        {"PlainText", "PLAINTEXT", true},
        {"plaintext", "plaintex", false},
        {"", "", false},                    // empty stored password never logs in
        {"", "anything", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordMatches(c.stored, c.typed), c.match) << c.stored << " / " << c.typed;
    EXPECT_NE(HashPassword("Secret42"), hash);  // salted
}

}  // namespace
