#pragma once
// The rule the console and the spy windows' text panes share: append, and once the text
// passes 10000 characters drop its first 5000, so a busy connection cannot grow it for ever.

#include <string>

constexpr std::size_t kCappedTextLimit = 10000;
constexpr std::size_t kCappedTextDrop = 5000;

// Appends `piece` to `text`; returns true when the front was dropped.
bool AppendCapped(std::string& text, const std::string& piece);
