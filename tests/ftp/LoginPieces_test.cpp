/*
 * Checks the counting of sessions per account and the hashing of passwords. The slot test walks
 * one user through taking and giving back up to and beyond the limit. The password tests cover
 * matching without regard to case, old hashes that still match but ask for renewal, and the bound
 * on hashes that run at the same time. SodiumHash() calls libsodium directly to make the older
 * hashes.
 */
#include "accounts/PasswordHash.h"
#include "ftp/AccountSlots.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(AccountSlots, LimitCountsConcurrentSessions)
{
    auto& slots = CAccountSlots::Instance();
    const int user = 424242;
    EXPECT_TRUE(slots.Take(user, 2));
    EXPECT_TRUE(slots.Take(user, 2));
    // A refused Take must not count. If it did, the three successful takes and three returns below
    // would leave 1 instead of 0.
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
    // Searching without the first letter finds the password in the hash text whether that letter
    // was kept or lowered.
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
        {"", "", false},  // empty stored password never logs in
        {"", "anything", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordMatches(c.stored, c.typed), c.match) << c.stored << " / " << c.typed;
    // Two hashes of one password differ, so a stored hash can be tested with PasswordMatches but
    // not by comparing strings.
    EXPECT_NE(HashPassword("Secret42"), hash);  // salted
}

// A hash made by the system libsodium with the given variant and limits, of the lowered password.
std::string SodiumHash(const char* lower, int alg, unsigned long long ops, size_t memory)
{
    char out[crypto_pwhash_STRBYTES];
    // sodium_init returns 1 when the library is already set up, so anything from 0 upwards is
    // success.
    EXPECT_EQ(sodium_init() >= 0, true);
    EXPECT_EQ(crypto_pwhash_str_alg(out, lower, std::char_traits<char>::length(lower), ops, memory, alg), 0);
    return out;
}

TEST(PasswordHash, OlderHashesStillMatchAndAreMarkedForRenewal)
{
    const std::string today = HashPassword("Kept");
    // The parameter m counts KiB: 9216 is 9 MiB, with 4 passes and one lane. Changing the hashing
    // limits means changing this text and the cut-short one below.
    EXPECT_EQ(today.rfind("$argon2id$v=19$m=9216,t=4,p=1$", 0), 0u) << today;
    struct Case {
        const char* what;
        std::string stored;
        bool renew;
    } cases[] = {
        {"today's hash", today, false},
        {"interactive limits",
         SodiumHash("kept", crypto_pwhash_ALG_ARGON2ID13, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                    crypto_pwhash_MEMLIMIT_INTERACTIVE),
         true},
        {"fewer passes", SodiumHash("kept", crypto_pwhash_ALG_ARGON2ID13, 1, kHashMemory), true},
        {"19 MiB, 2 passes", SodiumHash("kept", crypto_pwhash_ALG_ARGON2ID13, 2, 19u << 20), true},
        {"argon2i", SodiumHash("kept", crypto_pwhash_ALG_ARGON2I13, 3, kHashMemory), true},
    };
    // Matching and renewal are separate answers: an older hash still lets its owner in. The row
    // with 19 MiB has more memory than today's hash and is renewed too, so a difference is enough,
    // not just a lower cost.
    for (const auto& c : cases) {
        EXPECT_TRUE(PasswordMatches(c.stored, "KEPT")) << c.what;
        EXPECT_FALSE(PasswordMatches(c.stored, "kep")) << c.what;
        EXPECT_EQ(PasswordNeedsRehash(c.stored), c.renew) << c.what;
    }
    EXPECT_TRUE(PasswordNeedsRehash("plain text"));
    // Starts exactly like today's hash but is incomplete, so comparing the parameters at the front
    // is not enough.
    EXPECT_TRUE(PasswordNeedsRehash("$argon2id$v=19$m=9216,t=4,p=1$cut short"));
}

TEST(PasswordHash, HashesAtOnceAreBoundedSoMemoryIs)
{
    // Three times as many concurrent hashes as may run: each holds its memory while it runs.
    const unsigned threads = 3 * PasswordHashesAtOnce();
    std::vector<std::thread> hashing;
    std::atomic<int> made{0}, matched{0};
    std::atomic<bool> go{false};
    const std::string stored = HashPassword("p");
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (unsigned i = 0; i < threads; ++i)
        hashing.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            // Odd threads make a hash and even ones check one, as both use the memory and fall
            // under the same bound.
            if (i % 2)
                made += !HashPassword("p").empty();
            else
                matched += PasswordMatches(stored, "P");
        });
    go = true;  // all at once
    for (auto& t : hashing)
        t.join();
    // Each thread adds 1 on success, so the sum shows that those made to wait still got their
    // result.
    EXPECT_EQ(made + matched, static_cast<int>(threads));
    EXPECT_LE(PasswordHashesPeak(), PasswordHashesAtOnce());
    // Where just one hash may run at a time a peak of 1 is right, so overlap is demanded only
    // above that.
    if (PasswordHashesAtOnce() > 1)
        EXPECT_GT(PasswordHashesPeak(), 1u) << "hashes ran one at a time";
}

}  // namespace
