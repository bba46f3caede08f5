#pragma once
// Account passwords: stored as a salted one-way hash of the lower-cased password.
// A stored value not in hash form is a legacy plain-text password.

#include <string>

// The lower-cased form that is hashed and compared.
std::string LowerPassword(const std::string& password);

// Hash form of the lower-cased password: Argon2id at kHashOps passes over kHashMemory bytes.
// Empty on failure.
std::string HashPassword(const std::string& password);

bool IsPasswordHash(const std::string& stored);

// True when `typed` is the password `stored` holds. An empty stored value never matches. A hash
// is checked by the parameters it carries, so hashes made with other ones keep working.
bool PasswordMatches(const std::string& stored, const std::string& typed);

// True when `stored` should be stored anew: plain text, or a hash made with other parameters or
// another variant than HashPassword uses now.
bool PasswordNeedsRehash(const std::string& stored);

// What HashPassword uses: 9 MiB and 4 passes, one of the memory and time pairs of equal strength
// that are recommended for Argon2id (as 19 MiB and 2 passes is); the smaller memory costs each
// login less in fresh pages. Each hash that runs holds its memory: at most
// PasswordHashesAtOnce() run at once (the others wait their turn), so logins in flight cannot
// exhaust memory.
constexpr unsigned long long kHashOps = 4;
constexpr unsigned long kHashMemory = 9ul << 20;
unsigned PasswordHashesAtOnce();
// The most hashes that have run at once so far.
unsigned PasswordHashesPeak();
