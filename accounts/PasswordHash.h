#pragma once
// Account passwords: stored as a salted one-way hash of the lower-cased password.
// A stored value not in hash form is a legacy plain-text password.

#include <string>

// The lower-cased form that is hashed and compared.
std::string LowerPassword(const std::string& password);

// Hash form of the lower-cased password (Argon2id, interactive limits). Empty on failure.
std::string HashPassword(const std::string& password);

bool IsPasswordHash(const std::string& stored);

// True when `typed` is the password `stored` holds. An empty stored value never matches.
bool PasswordMatches(const std::string& stored, const std::string& typed);
