#pragma once
// The file list's rows and how they are shown and ordered: the row record, the seven column
// texts, and the six sort keys with the reverse flag.

#include "tree/PropertySheets.h"

#include <cstdint>
#include <string>
#include <vector>

struct CDirListItem {
    std::int32_t id = 0;
    std::string name;
    std::string owner;    // the owner's login
    std::string comment;  // the entry's Title
    std::string group;    // the group's name
    std::int64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
    EntryPermissions permissions;
};

enum class FileListColumn { Name = 0, Size, Date, Flags, Group, Owner, Comment, Count };

struct FileListColumnInfo {
    const char* heading;
    int defaultWidth;
    bool rightAligned;
    const char* widthKey;  // in section "Position"
};
const FileListColumnInfo& ColumnInfo(int column);

// "rw/r-/--": read and write of user, group and other; execute bits are not shown.
std::string FlagsText(const EntryPermissions& p);
// The text of one column for a row.
std::string ColumnText(const CDirListItem& item, int column);

// Sort keys 0 to 6 as the column indexes; key 3 (Flags) is never set and, like any key
// without a comparison of its own, compares by name.
int CompareItems(const CDirListItem& a, const CDirListItem& b, int key);

class CFileListOrder {
public:
    int Key() const { return m_key; }
    bool Reverse() const { return m_reverse; }

    void SetKey(int key) { m_key = key; }
    void ToggleReverse() { m_reverse = !m_reverse; }
    // A click on a column heading; true when the rows are to be re-sorted (not for Flags).
    bool HeadingClicked(int column);

    void Sort(std::vector<CDirListItem>& rows) const;

private:
    int m_key = 0;
    bool m_reverse = false;
};
