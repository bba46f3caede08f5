#include "accounts/PasswordHash.h"

#include <sodium.h>

#include <cctype>

namespace {
bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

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
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, lower.data(), lower.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool IsPasswordHash(const std::string& stored)
{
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
        return crypto_pwhash_str_verify(stored.c_str(), lower.data(), lower.size()) == 0;
    }
    return LowerPassword(stored) == lower;
}
