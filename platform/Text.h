#pragma once
// Text helpers every layer uses. Case is compared on ASCII letters only: the bytes of a UTF-8
// name compare as they are.

#include <cstdarg>
#include <string>
#include <string_view>

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view head);
// <0, 0 or >0, as strcmp, with ASCII letters folded to lower case.
int CompareNoCase(std::string_view a, std::string_view b);

// `s` with its ASCII letters in upper case.
std::string ToUpperAscii(std::string_view s);

// How many characters UTF-8 bytes hold: every byte but the continuation bytes counts.
std::size_t Utf8Characters(std::string_view utf8);

// `s` without the leading and trailing characters of `blanks`.
std::string Trim(std::string_view s, std::string_view blanks = " \t\n\v\f\r");

// printf into a string of the length it needs; empty when the format fails.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);
