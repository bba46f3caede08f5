#pragma once
// The sheet's password field: a placeholder stands for a stored password, so the stored
// value (a hash) is never shown and survives an unchanged field.

#include <string>

// What the field starts with: the placeholder when a password is stored, else empty.
std::string PasswordFieldStart(const std::string& stored);

// The value to store for what the field holds on OK: unchanged placeholder keeps `stored`,
// empty clears it, any other text becomes the hash of its lower-cased form.
std::string PasswordToStore(const std::string& stored, const std::string& field);

// The placeholder: fifteen masked characters, the field's full width.
const std::string& PasswordPlaceholder();
