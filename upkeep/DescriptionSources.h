#pragma once
// What the description files next to an entry give: the rules that need no database.

#include <string>
#include <string_view>

// A name from the database that may safely form a path inside its directory: not empty, no
// "/", not "." or "..".
bool IsPlainEntryName(std::string_view name);

// The Name up to its last ".", or the whole Name when it has none ("archive.tar.gz" gives
// "archive.tar").
std::string DescriptionBaseName(std::string_view name);

// The title a descript.ion text gives `name`: from the first line that begins with the name
// (without regard to case), the text one character after it up to the first control or
// non-ASCII byte, at most 127 characters. Empty when no line gives one.
std::string TitleFromDescriptIon(std::string_view content, std::string_view name);

// A description from the first bytes of a description file (at most 255 are read): leading
// white space skipped, and cut at a NUL or before an incomplete UTF-8 sequence at the end.
std::string DescriptionFromBytes(std::string_view bytes);

// The first line of a description: up to its first carriage return or line feed.
std::string FirstLine(std::string_view description);

constexpr std::size_t kDescriptionBytes = 255;
constexpr std::size_t kTitleCharacters = 127;
