/*
 * Checks the text given to one flag and hands back a usable value, or throws: Limited and
 * WholeNumber refuse with CRefusal, while OnOff throws CUsageError.
 */
#include "cli/FlagValues.h"

#include "accounts/SheetLimits.h"
#include "cli/Outcome.h"
#include "platform/Text.h"

std::string Limited(const std::string& flag, const std::string& value, std::size_t limit)
{
    // The limit itself still passes: with a limit of 3, three characters are taken and four are
    // refused.
    if (Utf8Characters(value) > limit)
        throw CRefusal("--" + flag + " may not be longer than " + std::to_string(limit) + " characters.");
    return value;
}

std::int64_t WholeNumber(const std::string& flag, const std::string& value, std::int64_t lo, std::int64_t hi)
{
    const std::optional<std::int64_t> n = ParseWholeNumber(value, lo, hi);
    if (!n)
        throw CRefusal("--" + flag + ": " + RangeMessage(lo, hi));
    return *n;
}

bool OnOff(const std::string& flag, const std::string& value)
{
    if (value == "on")
        return true;
    if (value == "off")
        return false;
    throw CUsageError("--" + flag + " takes on or off");
}
