/*
 * Compares, converts, trims and formats text without regard to the locale's letter case. The
 * comparisons that ignore case all fold single bytes through Lower, and FormatText leaves its work
 * to FormatTextV.
 */
#include "platform/Text.h"

#include <cstdio>

namespace {

// Bytes outside A to Z pass unchanged; std::tolower would depend on the locale and is undefined
// for negative char values.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // With equal lengths, a matching head is the whole text.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view head)
{
    if (text.size() < head.size())
        return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (Lower(text[i]) != Lower(head[i]))
            return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal, so the shorter text comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string ToUpperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::size_t Utf8Characters(std::string_view utf8)
{
    std::size_t count = 0;
    // Continuation bytes have the top bits 10. For C3 A9, C3 masks to C0 and counts, A9 masks to
    // 80 and does not: one character.
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::string Trim(std::string_view s, std::string_view blanks)
{
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = s.find_last_not_of(blanks);
    // Both ends are inclusive: "  ab " gives b = 2, e = 3 and a length of 2.
    return std::string(s.substr(b, e - b + 1));
}

std::string FormatTextV(const char* format, va_list args)
{
    va_list again;
    // The measuring pass uses up its argument list, so it gets a copy and the second pass the
    // original.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatTextV(format, args);
    va_end(args);
    return out;
}
