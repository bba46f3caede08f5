/*
 * Hashes account passwords with libsodium's Argon2 and checks typed ones against the stored form,
 * lower-casing first so that case does not count. Making and checking a hash both take a HashTurn,
 * which caps how many run at once, then try a helper process and fall back to the calling thread.
 * The running count and its peak are process-wide and guarded by one mutex.
 */
#include "accounts/PasswordHash.h"

#include "accounts/PasswordHashers.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
bool SodiumReady()
{
    // A function-local static, so sodium_init runs once even when several threads arrive together;
    // it returns 1 when already initialised, hence >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A turn to hash: blocks while PasswordHashesAtOnce() hashes run.
class HashTurn {
public:
    HashTurn()
    {
        std::unique_lock g(Lock());
        // The limit is read anew at each wake-up, since the helper count can change.
        Freed().wait(g, [] { return Running() < PasswordHashesAtOnce(); });
        // Still under the lock, so the count and its peak move together.
        Peak() = std::max(Peak(), ++Running());
    }
    ~HashTurn()
    {
        {
            std::lock_guard g(Lock());
            --Running();
        }
        Freed().notify_one();
    }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::condition_variable& Freed()
    {
        static std::condition_variable freed;
        return freed;
    }
    static unsigned& Running()
    {
        static unsigned running = 0;
        return running;
    }

public:
    static unsigned& Peak()
    {
        static unsigned peak = 0;
        return peak;
    }
    static unsigned ReadPeak()
    {
        std::lock_guard g(Lock());
        return Peak();
    }
};
}  // namespace

unsigned PasswordHashesAtOnce()
{
    // With helpers, as many as there are; else one a core.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned helpers = PasswordHashers();
    return helpers ? helpers : cores;
}

unsigned PasswordHashesPeak()
{
    return HashTurn::ReadPeak();
}

std::string LowerPassword(const std::string& password)
{
    std::string out = password;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string HashPassword(const std::string& password)
{
    if (!SodiumReady())
        return {};
    std::string lower = LowerPassword(password);
    HashTurn turn;
    std::string made;
    // True with an empty `made` means the helper tried and failed; that is returned as failure,
    // not retried here.
    if (HashInHelper('H', lower, {}, made))
        return made;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, lower.data(), lower.size(), kHashOps, kHashMemory, crypto_pwhash_ALG_ARGON2ID13) !=
        0)
        return {};
    return out;
}

bool IsPasswordHash(const std::string& stored)
{
    // The closing $ keeps the two variants apart: "$argon2id$..." does not begin with "$argon2i$".
    return stored.rfind("$argon2id$", 0) == 0 || stored.rfind("$argon2i$", 0) == 0;
}

bool PasswordMatches(const std::string& stored, const std::string& typed)
{
    if (stored.empty())
        return false;
    std::string lower = LowerPassword(typed);
    if (IsPasswordHash(stored)) {
        if (!SodiumReady())
            return false;
        HashTurn turn;
        std::string matched;
        if (HashInHelper('V', lower, stored, matched))
            return matched == "1";
        return crypto_pwhash_str_verify(stored.c_str(), lower.data(), lower.size()) == 0;
    }
    // Legacy plain text: both sides are lowered, so a stored "Secret" matches a typed "SECRET".
    return LowerPassword(stored) == lower;
}

bool PasswordNeedsRehash(const std::string& stored)
{
    if (stored.rfind("$argon2id$", 0) != 0)
        return true;
    // 1: other parameters; -1: not a hash of this variant at all.
    return !SodiumReady() || crypto_pwhash_argon2id_str_needs_rehash(stored.c_str(), kHashOps, kHashMemory) != 0;
}
