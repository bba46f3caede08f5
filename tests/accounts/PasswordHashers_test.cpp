// Hashes in helper processes: the same hashes and checks as in-process, side by side up to the
// number of helpers, and in-process again once the helpers are gone.

#include "accounts/PasswordHash.h"
#include "accounts/PasswordHashers.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kHelpers = 3;

std::vector<pid_t> Children()
{
    std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
    std::vector<pid_t> pids;
    for (pid_t p; in >> p;)
        pids.push_back(p);
    return pids;
}

TEST(PasswordHashers, HelpersHashAndCheckAsTheProcessItselfDoes)
{
    ASSERT_EQ(PasswordHashers(), kHelpers);
    ASSERT_EQ(Children().size(), kHelpers);
    const std::string made = HashPassword("Secret42");  // in a helper
    EXPECT_EQ(made.rfind("$argon2id$v=19$m=9216,t=4,p=1$", 0), 0u) << made;
    // The helper's hash checks in-process, and an in-process hash checks in a helper.
    EXPECT_EQ(crypto_pwhash_str_verify(made.c_str(), "secret42", 8), 0);
    char own[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str_alg(own, "kept", 4, 1, 8192 * 4, crypto_pwhash_ALG_ARGON2ID13), 0);
    EXPECT_TRUE(PasswordMatches(own, "KEPT"));
    EXPECT_FALSE(PasswordMatches(own, "kep"));
    EXPECT_TRUE(PasswordMatches(made, "secret42"));
    EXPECT_FALSE(PasswordMatches(made, "secret43"));
}

TEST(PasswordHashers, AtMostOneHashPerHelperAtOnce)
{
    const std::string stored = HashPassword("p");
    std::atomic<bool> go{false};
    std::atomic<int> matched{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 4 * kHelpers; ++i)
        threads.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            matched += PasswordMatches(stored, "P");
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(matched, static_cast<int>(4 * kHelpers));
    EXPECT_EQ(PasswordHashesAtOnce(), kHelpers);
    EXPECT_LE(PasswordHashesPeak(), kHelpers);
    EXPECT_GT(PasswordHashesPeak(), 1u) << "the helpers ran one at a time";
}

TEST(PasswordHashers, WithoutHelpersTheProcessHashesItself)
{
    const std::string before = HashPassword("again");
    for (pid_t p : Children()) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
    }
    // Every helper is found gone at its next request; the hashes go on in-process.
    for (unsigned i = 0; i <= kHelpers; ++i)
        EXPECT_TRUE(PasswordMatches(before, "AGAIN"));
    EXPECT_EQ(PasswordHashers(), 0u);
    const std::string after = HashPassword("again");
    EXPECT_TRUE(PasswordMatches(after, "again"));
    EXPECT_GT(PasswordHashesAtOnce(), 0u);
}

}  // namespace

int main(int argc, char** argv)
{
    StartPasswordHashers(kHelpers);  // while this process has one thread
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
