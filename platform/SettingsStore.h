#pragma once
// The persistent settings: an INI file of sections and keys, both compared without
// regard to case. Values are 32-bit integers or strings; a read names its default,
// and a value that is missing or of the other type reads as that default.
// Safe for concurrent use; an edit of the file by hand is seen at the next read.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CSettingsStore {
public:
    explicit CSettingsStore(std::string path);

    // $XDG_CONFIG_HOME/Calvenor/Borvane.ini, or ~/.config/Calvenor/Borvane.ini.
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }

    enum class ValueType { Missing, Int, String };
    // What is stored under a key, for a reader that must tell a missing value from one of the other type.
    ValueType TypeOf(const std::string& section, const std::string& key) const;

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Entry {
        std::string section;  // as first written
        std::string key;
        bool isInt = false;
        std::int32_t number = 0;
        std::string text;
    };

    void ReloadIfChanged() const;
    const Entry* Find(const std::string& section, const std::string& key) const;
    bool Put(Entry e);
    bool Save() const;

    std::string m_path;
    mutable std::mutex m_lock;
    mutable std::vector<Entry> m_entries;
    mutable struct Stamp {
        long long mtimeNs = -1;
        long long size = -1;
        unsigned long long inode = 0;
    } m_stamp;
};

// The process's store, set up once at start-up.
CSettingsStore& Settings();
void SetSettingsStore(CSettingsStore* store);
