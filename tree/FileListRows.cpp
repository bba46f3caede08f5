#include "tree/FileListRows.h"

#include "platform/LocalTime.h"

#include <QString>

#include <algorithm>
#include <array>
#include <ctime>

namespace {

// Looked up by column number, so the entries must stay in the order of FileListColumn.
constexpr std::array<FileListColumnInfo, 7> kColumns{{
    {"Name", 110, false, "FileInfo0"},
    {"Size", 60, true, "FileInfo1"},
    {"Date", 100, false, "FileInfo2"},
    {"Flags U/G/O", 50, false, "FileInfo3"},
    {"Group", 70, false, "FileInfo4"},
    {"Owner", 70, false, "FileInfo5"},
    {"Comment", 200, false, "FileInfo6"},
}};

// Case-insensitive and in the locale's collation order.
int CompareText(const std::string& a, const std::string& b)
{
    const int c = QString::fromStdString(a).toCaseFolded().localeAwareCompare(QString::fromStdString(b).toCaseFolded());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Compares with < alone; subtracting two 64-bit sizes or times could overflow.
template <class T>
int CompareValue(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

const FileListColumnInfo& ColumnInfo(int column)
{
    // at() throws std::out_of_range for a column outside 0 to 6; a negative one becomes a huge
    // index and throws too.
    return kColumns.at(static_cast<std::size_t>(column));
}

std::string FlagsText(const EntryPermissions& p)
{
    // Read and write of each, without execute: "rw/r-/--".
    const std::string m = ModeText(p);
    return m.substr(0, 2) + "/" + m.substr(3, 2) + "/" + m.substr(6, 2);
}

std::string ColumnText(const CDirListItem& item, int column)
{
    switch (static_cast<FileListColumn>(column)) {
    case FileListColumn::Name: return item.name;
    case FileListColumn::Size: return std::to_string(item.size);
    case FileListColumn::Date: return FormatLocalTime("%x %X", item.modified);
    case FileListColumn::Flags: return FlagsText(item.permissions);
    case FileListColumn::Group: return item.group;
    case FileListColumn::Owner: return item.owner;
    case FileListColumn::Comment: return item.comment;
    default: return {};
    }
}

int CompareItems(const CDirListItem& a, const CDirListItem& b, int key)
{
    int c = 0;
    switch (key) {
    case 1: return CompareValue(a.size, b.size);
    case 2: return CompareValue(a.modified, b.modified);
    case 4:
        if ((c = CompareText(a.group, b.group)) != 0)
            return c;
        if ((c = CompareText(a.owner, b.owner)) != 0)
            return c;
        break;
    case 5:
        if ((c = CompareText(a.owner, b.owner)) != 0)
            return c;
        break;
    case 6:
        if ((c = CompareText(a.comment, b.comment)) != 0)
            return c;
        break;
    default: break;
    }
    return CompareText(a.name, b.name);
}

bool CFileListOrder::HeadingClicked(int column)
{
    // Must run before m_key changes, as it compares with the old key. Starting at key 0
    // unreversed, clicks on 0, 0 and 1 give reversed, unreversed, and key 1 unreversed.
    m_reverse = column == m_key && !m_reverse;
    if (column == static_cast<int>(FileListColumn::Flags))
        return false;
    m_key = column;
    return true;
}

void CFileListOrder::Sort(std::vector<CDirListItem>& rows) const
{
    std::stable_sort(rows.begin(), rows.end(), [this](const CDirListItem& a, const CDirListItem& b) {
        const int c = CompareItems(a, b, m_key);
        // Equal rows give false in both directions, as the strict ordering of std::stable_sort
        // requires, so they are not turned round by reversing.
        return m_reverse ? c > 0 : c < 0;
    });
}
