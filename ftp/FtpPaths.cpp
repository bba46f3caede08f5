// The session's place in the virtual tree: permission tests, path resolution, CWD, CDUP, PWD.
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "ftp/FtpSession.h"
#include "ftp/PathNormal.h"
#include "ftp/VirtualPath.h"

#include <algorithm>
#include <cctype>

// Tests and records in one step: the first call for a directory returns false and remembers its
// id, later calls return true. Call it only once there is a description to show, since asking
// already uses up the one showing.
bool CFtpSession::DescriptionShown(std::int32_t dirId)
{
    if (std::find(m_shownDescriptions.begin(), m_shownDescriptions.end(), dirId) != m_shownDescriptions.end())
        return true;
    // Room is added in steps of about five ids, so the list stays small instead of growing by the
    // vector's own larger jumps.
    if (m_shownDescriptions.size() == m_shownDescriptions.capacity())
        m_shownDescriptions.reserve(m_shownDescriptions.capacity() + 5);
    m_shownDescriptions.push_back(dirId);
    return false;
}

bool CFtpSession::Normalises(const std::string& path) const
{
    return m_extended && HasDotComponents(path);
}

// Works on text and the directory stack alone, with no database lookup, so the path need not
// exist. In "/a/b", the argument "c/" gives "/a/b", then "/", then "c/", and the trimmed result is
// "/a/b/c". Level 0 is the root and has no name in the output, which is why the loops start at 1.
std::string CFtpSession::AbsolutePath(const std::string& path) const
{
    std::string out;
    std::string rest = path;
    if (Normalises(path)) {
        const NormalPath n = NormalisePath(path, static_cast<std::size_t>(m_depth));
        for (std::size_t k = 1; k <= n.depth; ++k)
            out += "/" + m_dirNames[k];
        rest = n.rest;
    } else if (path.empty() || (path[0] != '/' && path[0] != '\\')) {
        for (int k = 1; k <= m_depth; ++k)
            out += "/" + m_dirNames[k];
    }
    if (!rest.empty() && rest[0] != '/' && rest[0] != '\\')
        out += '/';
    out += rest;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\'))
        out.pop_back();
    return out.empty() ? "/" : out;
}

// The result ends in a slash at every depth: "/" at the root, "/a/b/" two levels down.
std::string CFtpSession::CurrentPath() const
{
    std::string path = "/";
    for (int k = 1; k <= m_depth; ++k)
        path += m_dirNames[k] + "/";
    return path;
}

namespace {

// Loads the row only when the caller passed an entry to fill; an id whose row cannot be opened
// then counts as not found. Without an entry the id is returned unchecked.
std::optional<std::int32_t> Named(std::optional<std::int32_t> id, CDBFile* entry)
{
    if (id && entry && !entry->OpenById(*id))
        return std::nullopt;
    return id;
}

}  // namespace

std::optional<std::int32_t> CFtpSession::ResolvePath(const std::string& path, CDBFile* entry) const
{
    if (Normalises(path)) {
        // The dots climb the directory stack: a level entered through a link stays its target.
        const NormalPath n = NormalisePath(path, static_cast<std::size_t>(m_depth));
        if (n.rest.empty())
            return Named(m_dirIds[n.depth], entry);
        return Walk(m_dirIds[n.depth], n.rest, entry);
    }
    return WalkVirtualPath({RootDirectory(), CurrentDirectory(), m_groupId}, path, entry);
}

std::optional<std::int32_t> CFtpSession::Walk(std::int32_t position, std::string rest, CDBFile* entry) const
{
    return WalkEntries(position, m_groupId, std::move(rest), entry);
}

// Finds the directory that would hold the path's last component, without looking that component
// up, so it works for names that do not exist yet. "new" gives the current directory, "/new" the
// root, and "a/b/new" resolves "a/b".
std::optional<std::int32_t> CFtpSession::ResolveParentDir(const std::string& path) const
{
    if (Normalises(path)) {
        const NormalPath n = NormalisePath(path, static_cast<std::size_t>(m_depth));
        if (n.rest.empty())
            return std::nullopt;  // the path names a directory of the stack, not a new entry
        const std::size_t slash = n.rest.rfind('/');
        if (slash == std::string::npos)
            return m_dirIds[n.depth];
        CDBFile row;
        auto id = Walk(m_dirIds[n.depth], n.rest.substr(0, slash), &row);
        if (!id)
            return std::nullopt;
        return row.m_Link.Value() != 0 ? row.m_Link.Value() : *id;
    }
    std::size_t last = path.rfind('/');
    if (last == std::string::npos)
        return CurrentDirectory();
    if (last == 0)
        return RootDirectory();
    // "." and ".." stand for the current and the parent directory only as a whole argument;
    // inside a path they are names, as the existence check of the whole path takes them. The
    // trailing "/" makes the walk look them up by name too.
    std::string parent = path.substr(0, last);
    if (parent == "." || parent == "..")
        parent += '/';
    CDBFile row;
    auto id = ResolvePath(parent, &row);
    if (!id)
        return std::nullopt;
    // A new entry through a link goes into the link's target, under the target's rights.
    if (row.m_Link.Value() != 0)
        return row.m_Link.Value();
    return id;
}

// Walks on copies of the stack and stores them only after every check has passed, so a failed
// change leaves the session where it was. During login the account's root must already be in level
// 0 and m_loggedIn set; a start directory that fails then leaves the session at that root without
// a reply.
void CFtpSession::ChangeDir(const std::string& argument, bool verbose)
{
    if (!m_loggedIn) {
        Reply("530 Not Logged in.\r\n");
        return;
    }
    if (argument == ".") {
        if (verbose)
            Reply("250 CWD command successful.\r\n");
        return;
    }
    if (argument == "..") {
        if (verbose)
            OnCdup({});
        return;
    }

    std::int32_t ids[kMaxDepth + 1];
    std::string names[kMaxDepth + 1];
    std::copy(std::begin(m_dirIds), std::end(m_dirIds), ids);
    std::copy(std::begin(m_dirNames), std::end(m_dirNames), names);

    std::string path = argument;
    int position = m_depth;
    if (Normalises(argument)) {
        // The dots climb the stack; replies still quote the path as the client sent it.
        const NormalPath n = NormalisePath(argument, static_cast<std::size_t>(m_depth));
        path = n.rest;
        position = static_cast<int>(n.depth);
    } else if (!path.empty() && path[0] == '/') {
        path.erase(0, 1);
        position = 0;
    }
    const std::string shown = !argument.empty() && argument[0] == '/' ? argument.substr(1) : argument;
    // With a closing slash each component ends at one, so the find in the loop always succeeds:
    // "a/b" becomes "a/b/", which yields "a" and then "b". An empty path, as left by "/", skips
    // the loop and selects the starting level itself.
    if (!path.empty() && path.back() != '/')
        path += '/';

    bool ok = true;
    CDBFile dir;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        const std::string component = path.substr(0, slash);
        path.erase(0, slash + 1);
        if (component.empty()) {
            // Roots are top-level rows without a name: "//" must not reach another user's.
            ok = false;
            break;
        }
        // Directories shared by the group are looked up only directly below the user's root;
        // deeper levels search the current parent alone.
        dir.Open(position == 0 ? DirectoryNamedOrShared(ids[0], m_groupId, component)
                               : DirectoryNamed(ids[position], component));
        // The depth test must come before the store below: the arrays end at index kMaxDepth.
        if (dir.IsEOF() || position + 1 > kMaxDepth) {
            ok = false;
            break;
        }
        ++position;
        // For a link the target's id goes on the stack but the typed name is kept, so the next
        // component is searched in the target while PWD shows the link's name.
        ids[position] = dir.m_Link.Value() != 0 ? dir.m_Link.Value() : dir.m_ID.Value();
        names[position] = component;
    }
    // Opened again by id because the loop may have ended on a link's own row, or not run at all;
    // the rights and description used below are those of the directory entered.
    if (!ok || !dir.OpenById(ids[position])) {
        if (verbose)
            Reply("550 %s: No such directory\r\n", shown.c_str());
        return;
    }
    if (!CheckExecute(dir)) {
        if (verbose)
            Reply("550 %s:  Access denied.\r\n", shown.c_str());
        return;
    }
    const std::string description = dir.m_Description.Value();
    if (!description.empty() && !DescriptionShown(ids[position])) {
        if (verbose) {
            std::string text = description;
            if (text.back() != '\n')
                text += "\r\n";
            text += "CWD command successful.\r\n";
            QueueRaw(FormatMultiLine(text, "250"));
        }
    } else if (verbose) {
        Reply("250 CWD command successful.\r\n");
    }
    std::copy(std::begin(ids), std::end(ids), m_dirIds);
    std::copy(std::begin(names), std::end(names), m_dirNames);
    m_depth = position;
}

void CFtpSession::ChangeToStartDirectory(const std::string& path)
{
    ChangeDir(path, false);
}

void CFtpSession::OnCwd(const std::string& path)
{
    ChangeDir(path, true);
}

// Goes back one level of the stack rather than to the row's parent, so leaving a link returns to
// the directory it was entered from. At the root it succeeds without moving, which also keeps the
// index below from reaching -1.
void CFtpSession::OnCdup(const std::string&)
{
    if (!m_loggedIn) {
        Reply("530 Not Logged in.\r\n");
        return;
    }
    if (m_depth == 0) {
        Reply("250 CDUP command successful.\r\n");
        return;
    }
    CDBFile dir;
    if (!dir.OpenById(m_dirIds[m_depth - 1]) || !CheckExecute(dir)) {
        Reply("550 CDUP unsuccessful.  Access denied.\r\n");
        return;
    }
    // Lowered only after the upper directory has opened and passed its check; from here
    // m_dirIds[m_depth] is the id of the row in dir.
    --m_depth;
    const std::string description = dir.m_Description.Value();
    if (!description.empty() && !DescriptionShown(m_dirIds[m_depth])) {
        std::string text = description;
        if (text.back() != '\n')
            text += "\r\n";
        text += "CUP command successful.\r\n";
        QueueRaw(FormatMultiLine(text, "250"));
    } else {
        Reply("250 CDUP command successful.\r\n");
    }
}

void CFtpSession::OnPwd(const std::string&)
{
    const std::string path = CurrentPath();
    Reply("257 \"%s\" is the current directory.\r\n", path.c_str());
}
