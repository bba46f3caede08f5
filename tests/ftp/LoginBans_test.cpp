// The table of failed logins per address: the window, the ban and its end, and forgetting.
#include "ftp/LoginBans.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoginBans, FailuresWithinTheWindowBanUntilItHasPassed)
{
    CLoginBans bans;
    const int failures = 3, minutes = 2;
    struct Step {
        std::int64_t at;
        const char* address;
        bool failed;       // a failed login at that time, else only a look
        bool bans;         // what the failure answers
        bool bannedAfter;  // what the listener sees then
    } steps[] = {
        {0, "10.0.0.1", true, false, false},    {60, "10.0.0.1", true, false, false},
        {121, "10.0.0.1", true, false, false},   // the first has aged out: two in the window
        {122, "10.0.0.1", true, true, true},     // 60, 121, 122
        {122, "10.0.0.2", false, false, false},  // another address is not concerned
        {241, "10.0.0.1", false, false, true},   // the ban lasts its minutes from the last failure
        {242, "10.0.0.1", false, false, false}, {243, "10.0.0.1", true, false, false},  // counting starts afresh
    };
    for (const Step& s : steps) {
        if (s.failed) {
            EXPECT_EQ(bans.Failed(s.address, s.at, failures, minutes), s.bans) << s.at;
        }
        EXPECT_EQ(bans.IsBanned(s.address, s.at, failures, minutes), s.bannedAfter) << s.at;
    }
}

TEST(LoginBans, OffMeansNothingKeptAndNoBan)
{
    CLoginBans bans;
    for (auto [failures, minutes] : {std::pair{0, 5}, std::pair{3, 0}, std::pair{-1, -1}})
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(bans.Failed("10.0.0.1", i, failures, minutes));
    EXPECT_EQ(bans.Size(), 0u);
    // A ban in force is lifted when banning is switched off.
    EXPECT_TRUE(bans.Failed("10.0.0.1", 0, 1, 5));
    EXPECT_TRUE(bans.IsBanned("10.0.0.1", 1, 1, 5));
    EXPECT_FALSE(bans.IsBanned("10.0.0.1", 1, 0, 5));
}

TEST(LoginBans, AddressesWhoseFailuresAgedOutAreForgotten)
{
    CLoginBans bans;
    for (int i = 0; i < 5000; ++i)
        bans.Failed("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), 0, 2, 1);
    EXPECT_EQ(bans.Size(), 5000u);
    // A minute later, once the table has doubled, the old ones are swept out: it never holds
    // more than twice the addresses that failed within the window.
    for (int i = 0; i < 3500; ++i) {
        bans.Failed("10.2." + std::to_string(i / 256) + "." + std::to_string(i % 256), 61, 2, 1);
        ASSERT_LE(bans.Size(), 2u * 5000u);
    }
    EXPECT_EQ(bans.Size(), 3500u);
}

}  // namespace
