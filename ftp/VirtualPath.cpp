#include "ftp/VirtualPath.h"

#include "db/Queries.h"
#include "db/TableRecords.h"

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::optional<std::int32_t> Named(std::optional<std::int32_t> id, CDBFile* entry)
{
    if (id && entry && !entry->OpenById(*id))
        return std::nullopt;
    return id;
}

}  // namespace

std::optional<std::int32_t> WalkVirtualPath(const PathStart& start, const std::string& path, CDBFile* entry)
{
    auto named = [entry](std::optional<std::int32_t> id) { return Named(id, entry); };
    if (path == ".")
        return named(start.current);
    if (path == "..") {
        CDBPathFind row;
        if (!row.OpenById(start.current) || row.m_Parent.Value() == 0)
            return std::nullopt;  // the root and shared directories have no parent to name
        return named(row.m_Parent.Value());
    }
    if (path == "/" || path == "\\")
        return named(start.root);

    std::string rest = path;
    std::int32_t position = start.current;
    if (!rest.empty() && IsSeparator(rest[0])) {
        rest.erase(0, 1);
        position = start.root;
    }
    return WalkEntries(position, start.group, rest, entry);
}

std::optional<std::int32_t> WalkEntries(std::int32_t position, std::int32_t group, std::string rest, CDBFile* entry)
{
    auto named = [entry](std::optional<std::int32_t> id) { return Named(id, entry); };
    // ASCII only, whatever the locale: the bytes of a UTF-8 name stay as they are.
    for (char& c : rest)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    while (!rest.empty() && (rest.back() == ' ' || (rest.back() >= '\t' && rest.back() <= '\r')))
        rest.pop_back();

    // Every command walks these same steps: the rows may come from the recent lookups.
    CDBPathFind row;
    row.KeepLookups();
    bool first = true;
    std::int32_t link = 0;
    // One step of the walk, on the small row or, for the last name, on the caller's full one.
    auto step = [&](auto& r, const std::string& component) {
        r.Open(first ? ChildNamedOrShared(position, group, component) : ChildNamed(position, component));
        if (r.IsEOF() && link != 0) {
            // The previous component was a link: its entries live under its target.
            r.Open(ChildNamed(link, component));
        }
        if (r.IsEOF())
            return false;
        position = r.m_ID.Value();
        link = r.m_Link.Value();
        first = false;
        return true;
    };
    for (;;) {
        if (!rest.empty() && IsSeparator(rest[0]))
            rest.erase(0, 1);
        if (rest.empty())
            return first ? named(position) : std::optional<std::int32_t>(position);
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        if (end == 0)
            return std::nullopt;  // "" would match the roots of the group's other users
        const std::string component = rest.substr(0, end);
        rest.erase(0, end);
        const bool last = rest.find_first_not_of("/\\") == std::string::npos;
        if (last && entry) {
            entry->KeepLookups();
            const bool found = step(*entry, component);
            entry->KeepLookups(false);  // the caller's own later queries ask the database
            if (!found)
                return std::nullopt;
            return position;
        }
        if (!step(row, component))
            return std::nullopt;
    }
}
