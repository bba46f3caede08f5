#pragma once
// The sheet's password field: a placeholder stands for a stored password, so the stored
// value (a hash) is never shown and survives an unchanged field.

#include <functional>
#include <optional>
#include <string>

// Makes the stored form of a password; empty on failure.
using PasswordHasher = std::function<std::string(const std::string& password)>;

// What the field starts with: the placeholder when a password is stored, else empty.
std::string PasswordFieldStart(const std::string& stored);

// The value to store for what the field holds on OK: unchanged placeholder keeps `stored`
// (hashed first when it is a legacy plain value), empty clears it, any other text becomes
// the hash of its lower-cased form. Nothing when a hash was needed and could not be made.
std::optional<std::string> PasswordToStore(const std::string& stored, const std::string& field,
                                           const PasswordHasher& hash = {});

// The placeholder: fifteen masked characters, the field's full width.
const std::string& PasswordPlaceholder();
