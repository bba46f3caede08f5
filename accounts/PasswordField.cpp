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

std::string PasswordToStore(const std::string& stored, const std::string& field)
{
    if (!stored.empty() && field == PasswordPlaceholder())
        return stored;
    if (field.empty())
        return {};
    return HashPassword(field);  // lower-cases first: the login compares in lower case
}
