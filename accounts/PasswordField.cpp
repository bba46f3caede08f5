#include "accounts/PasswordField.h"

#include "accounts/PasswordHash.h"

const std::string& PasswordPlaceholder()
{
    // Control characters: no one can type them, so typed text never equals the placeholder.
    static const std::string placeholder(15, '\x01');
    return placeholder;
}

std::string PasswordFieldStart(const std::string& stored)
{
    return stored.empty() ? std::string() : PasswordPlaceholder();
}

std::optional<std::string> PasswordToStore(const std::string& stored, const std::string& field,
                                           const PasswordHasher& hash)
{
    std::string toHash;
    if (!stored.empty() && field == PasswordPlaceholder()) {
        if (IsPasswordHash(stored))
            return stored;
        toHash = stored;  // a legacy plain value: the lower-cased hash compares the same way
    } else if (field.empty()) {
        return std::string();
    } else {
        toHash = field;
    }
    std::string out = hash ? hash(toHash) : HashPassword(toHash);  // lower-cases first
    if (out.empty())
        return std::nullopt;
    return out;
}
