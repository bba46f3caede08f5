#pragma once
// The checks the sheets' pages make on OK, without widgets: the text limits and the ranges
// of the number fields, and their messages.

#include <cstdint>
#include <optional>
#include <string>

// The value of a whole number field within [lo, hi], or nothing when it is not one.
std::optional<std::int64_t> ParseWholeNumber(const std::string& text, std::int64_t lo, std::int64_t hi);

// The standard range message shown when a number field is refused.
std::string RangeMessage(std::int64_t lo, std::int64_t hi);

inline constexpr const char* kBlankEntry = "Entry may not be blank";

namespace UserLimits {
inline constexpr int Login = 15, Password = 15, Name = 50, Address = 50, City = 30, State = 2, Postal = 20,
                     Country = 30, Phone = 50, Email = 64, Message = 2048, Notes = 2048, StartDirectory = 255;
// Uploads, Downloads and Space Limit: the columns are 32-bit, so a larger count would come back negative.
inline constexpr std::int64_t MaxUsers = 255, Ratio = 100, Unsigned = 2147483647;
}  // namespace UserLimits

namespace GroupLimits {
inline constexpr int Name = 20, Comment = 80;
}
