/*
 * Reads a whole number from a text field, allowing blanks around it and one sign, and words the
 * message for a refused one.
 */
#include "accounts/SheetLimits.h"

#include <cctype>

std::optional<std::int64_t> ParseWholeNumber(const std::string& text, std::int64_t lo, std::int64_t hi)
{
    std::size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == end)
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The sign is not applied yet, so both bounds are tested. For 0 to 255, "300" stops here,
        // while "256" passes and is refused by the final range check.
        if (value > hi + 1 && value > -lo + 1)  // bounded: far outside the range already
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < lo || value > hi)
        return std::nullopt;
    return value;
}

std::string RangeMessage(std::int64_t lo, std::int64_t hi)
{
    return "Please enter an integer between " + std::to_string(lo) + " and " + std::to_string(hi) + ".";
}
