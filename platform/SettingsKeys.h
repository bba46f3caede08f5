#pragma once
// Every setting the program reads, with its section, type and default: one table,
// so that every reader of a key gets the same default.

#include <cstddef>
#include <string>
#include <string_view>

struct SettingKey {
    std::string_view section;
    std::string_view key;
    bool isInt;
    int intDefault;
    std::string_view stringDefault;
};

extern const SettingKey kSettingKeys[];
extern const std::size_t kSettingKeyCount;

// The table's entry for a key (compared without case), or null.
const SettingKey* FindSettingKey(std::string_view section, std::string_view key);

// Read through the process's store with the table's default. An unknown key is a
// programming error and reads as 0 / empty.
int SettingInt(std::string_view key, std::string_view section = "Settings");
std::string SettingString(std::string_view key, std::string_view section = "Settings");
