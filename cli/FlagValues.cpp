#include "cli/FlagValues.h"

#include "accounts/SheetLimits.h"
#include "cli/Outcome.h"

namespace {

std::size_t Characters(const std::string& utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::string Limited(const std::string& flag, const std::string& value, std::size_t limit)
{
    if (Characters(value) > limit)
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
