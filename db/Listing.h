#pragma once
// What a directory listing prints: the entries of one directory from the Directory query, with
// the filter and in the order the listings have always used, reading only the columns the
// listing prints, a block of rows at a time into bound columns.

#include <cstdint>
#include <optional>
#include <string_view>

struct ListingRow {
    bool directory = false;
    bool link = false;
    bool bits[9] = {};  // user, group, other; each read, write, execute
    std::string_view owner;
    std::string_view group;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::string_view name;
    // Machine listings only: the row's ID, and whether the viewer owns it or shares its group.
    std::int32_t id = 0;
    bool viewerOwns = false;
    bool viewerGroup = false;
};

// Whose rights a machine listing judges: the session's user and group.
struct ListingViewer {
    std::int32_t userId = 0;
    std::int32_t groupId = 0;
};

// A listing's names only (NLST), everything a long line shows (LIST), or that and the ids a
// machine listing needs to judge the session's rights (MLSD).
enum class ListingColumns { Names, Long, Machine };

class IListingSink {
public:
    virtual ~IListingSink() = default;
    // Forget the rows given so far: the read starts over (a lost connection, or a value too
    // long for its bound column, which is then read whole).
    virtual void Restart() = 0;
    // One entry, in order; its texts live until the call returns.
    virtual void Row(const ListingRow& row) = 0;
};

// The entries of directory `parentId` by name; with `sharedGroup`, a user's root, also the
// top-level directories that group shares. On the process's database; throws CDBException.
// A machine listing needs `viewer`.
void ReadDirectoryListing(std::int32_t parentId, std::optional<std::int32_t> sharedGroup, ListingColumns columns,
                          IListingSink& sink, ListingViewer viewer = {});
