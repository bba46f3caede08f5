#pragma once
// The values of flags as the sheets' fields would take them: texts up to the field's limit,
// whole numbers in the field's range, on or off.

#include <cstddef>
#include <cstdint>
#include <string>

// The text, unless it is longer than the field takes (a refusal naming the flag).
std::string Limited(const std::string& flag, const std::string& value, std::size_t limit);
// The number in [lo, hi], or a refusal with the sheet's range message.
std::int64_t WholeNumber(const std::string& flag, const std::string& value, std::int64_t lo, std::int64_t hi);
// "on" or "off"; anything else is a usage error.
bool OnOff(const std::string& flag, const std::string& value);
