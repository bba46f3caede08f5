/*
 * Pure text rules for the description files beside an entry, with no file or database access.
 * TitleFromDescriptIon scans an index text line by line for one name, while DescriptionFromBytes
 * trims the opening bytes of a description file and relies on IncompleteTail to avoid ending
 * inside a character.
 */
#include "upkeep/DescriptionSources.h"
#include "platform/Text.h"

#include <cctype>

bool IsPlainEntryName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string DescriptionBaseName(std::string_view name)
{
    // A name whose only dot comes first, such as ".profile", gives an empty base name.
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

namespace {

// How many bytes at the end of `text` start a UTF-8 sequence that the cut left short.
std::size_t IncompleteTail(std::string_view text)
{
    const std::size_t n = text.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back
        std::size_t need = 1;
        if ((c & 0xE0) == 0xC0)
            need = 2;
        else if ((c & 0xF0) == 0xE0)
            need = 3;
        else if ((c & 0xF8) == 0xF0)
            need = 4;
        // With the three-byte character E2 82 AC cut after 82, back reaches 2 at E2, need is 3,
        // and 2 bytes are reported. With AC present, back is 3 and nothing is dropped.
        return need > back ? back : 0;
    }
    return 0;
}

}  // namespace

std::string TitleFromDescriptIon(std::string_view content, std::string_view name)
{
    if (name.empty())
        return {};
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        const std::string_view line = content.substr(start, end - start);
        start = end + 1;
        if (!StartsWithNoCase(line, name))
            continue;
        std::string title;
        // Skips the name and one separator: for "a.txt Report" and "a.txt" copying starts at index
        // 6, the "R". A carriage return ends the title as a control byte.
        for (std::size_t i = name.size() + 1; i < line.size() && title.size() < kTitleCharacters; ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c < 32 || c >= 128)
                break;
            title += static_cast<char>(c);
        }
        // The first matching line decides, even when its title is empty.
        return title;
    }
    return {};
}

std::string DescriptionFromBytes(std::string_view bytes)
{
    // The limit comes before the trimming, so leading white space uses up part of the 255 bytes.
    bytes = bytes.substr(0, std::min(bytes.size(), kDescriptionBytes));
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    std::size_t first = 0;
    while (first < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[first])))
        ++first;
    bytes.remove_prefix(first);
    bytes.remove_suffix(IncompleteTail(bytes));
    return std::string(bytes);
}

std::string FirstLine(std::string_view description)
{
    return std::string(description.substr(0, description.find_first_of("\r\n")));
}
