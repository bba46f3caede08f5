/*
 * Reads one directory into a vector that can be searched by name. ListDirectory passes each name
 * to Describe, drops those it cannot examine, and sorts the rest by CompareNames. FindEntry does a
 * binary search with the same comparison, so the vector must keep that order between the two
 * calls.
 */
#include "upkeep/DirectoryListing.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Fills the entry from the object `name` leads to; false for a dangling link or a name that
// vanished since it was listed.
bool Describe(int dirFd, const char* name, ListingEntry& e)
{
    struct statx own {};
    // The first look does not follow a link, which is the only way to learn that the name is one.
    // The second look follows it, so type, size and times are the target's.
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &own) != 0)
        return false;
    const bool link = S_ISLNK(own.stx_mode);
    struct statx st {};
    if (statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    e.name = name;
    e.hidden = name[0] == '.';
    e.readOnly = (st.stx_mode & S_IWUSR) == 0;
    e.directory = S_ISDIR(st.stx_mode);
    // A link to a directory and a FIFO both give true; a real directory, a regular file and a link
    // to a regular file give false.
    e.neverAdded = (e.directory && link) || !(S_ISDIR(st.stx_mode) || S_ISREG(st.stx_mode));
    e.size = e.directory ? 0 : static_cast<std::int64_t>(st.stx_size);
    e.modified = st.stx_mtime.tv_sec;
    e.accessed = st.stx_atime.tv_sec;
    // The mask tells whether the file system supplied a birth time; without that bit the field
    // holds nothing usable.
    e.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : e.modified;
    return true;
}

bool ByName(const ListingEntry& a, const ListingEntry& b)
{
    return CompareNames(a.name, b.name) < 0;
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    // An empty view may have a null data pointer, so memcmp is skipped when n is 0. When the
    // common part is equal the shorter name sorts first: "ab" comes before "abc".
    if (int c = n ? std::memcmp(a.data(), b.data(), n) : 0)  // memcmp compares unsigned bytes
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool ListDirectory(const std::string& directory, std::vector<ListingEntry>& entries)
{
    entries.clear();
    std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
    if (!dir)
        return false;
    // The descriptor belongs to the DIR and is closed with it, so it must not be closed
    // separately.
    const int fd = dirfd(dir.get());
    while (const dirent* d = readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        ListingEntry e;
        if (Describe(fd, d->d_name, e))
            entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), ByName);
    return true;
}

ListingEntry* FindEntry(std::vector<ListingEntry>& entries, std::string_view name)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const ListingEntry& e, std::string_view n) { return CompareNames(e.name, n) < 0; });
    // The pointer refers into the vector and is valid only until the vector is resized or
    // reordered.
    return it != entries.end() && it->name == name ? &*it : nullptr;
}
