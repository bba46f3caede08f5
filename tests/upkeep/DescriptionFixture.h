/*
 * Adds file records with chosen texts and reads them back, so that a test can compare title and
 * description as one EntryTexts value.
 */
#pragma once
// What the description and index tests share on top of the refresh fixture: entries with a
// title, description and date, and reading a record's texts back.

#include "tests/upkeep/RefreshFixture.h"

#include <iterator>

inline std::int32_t AddTextEntry(const TestWorld& w, std::int32_t parent, const std::string& name,
                                 const std::string& title = {}, const std::string& description = {},
                                 std::int64_t modified = 0)
{
    CDBFile f;
    f.Open();
    f.AddNew();
    f.m_Name = name;
    f.m_Parent = parent;
    f.m_Directory = false;
    f.m_Path = "";
    f.m_UserID = w.alice;
    f.m_GroupID = w.group;
    f.m_Domain = w.domain;
    f.m_Link = 0;
    f.m_Title = title;
    f.m_Description = description;
    // Zero leaves the date unset here rather than storing time 0.
    if (modified)
        f.m_Modified = modified;
    f.Update();
    return static_cast<std::int32_t>(f.GetLastInsertedId());
}

struct EntryTexts {
    std::string title, description;
    bool operator==(const EntryTexts&) const = default;
};

// Lets a failed EXPECT_EQ print both texts instead of raw bytes.
inline std::ostream& operator<<(std::ostream& os, const EntryTexts& t)
{
    return os << "{title \"" << t.title << "\", description \"" << t.description << "\"}";
}

inline EntryTexts TextsOf(std::int32_t id)
{
    CDBFile f;
    // EXPECT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(f.OpenById(id));
    return {f.m_Title.Value(), f.m_Description.Value()};
}

inline std::string ReadAll(const fs::path& p)
{
    // A missing file gives an empty string, not an error, so a failed comparison can also mean
    // that no file was written.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
