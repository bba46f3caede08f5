// Listings and file management: LIST, NLST, STAT with a path, MKD, RMD, DELE, RNFR, RNTO.
#include "db/ActivityLog.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/EntryMode.h"
#include "db/Listing.h"
#include "db/NewEntry.h"
#include "db/Queries.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "ftp/FtpSession.h"
#include "ftp/ListingFormat.h"
#include "ftp/PhysicalPath.h"
#include "platform/Operator.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Turns a directory row into the entry that FormatLongLine prints. The nine permission bits are
// copied in the order user, group, other, each as read, write, execute.
ListEntry EntryOf(const CDBDirectory& d)
{
    ListEntry e;
    e.directory = d.m_Directory.Value();
    e.link = d.m_Link.Value() != 0;
    const bool bits[9] = {d.m_UserRead.Value(),  d.m_UserWrite.Value(),  d.m_UserExecute.Value(),
                          d.m_GroupRead.Value(), d.m_GroupWrite.Value(), d.m_GroupExecute.Value(),
                          d.m_OtherRead.Value(), d.m_OtherWrite.Value(), d.m_OtherExecute.Value()};
    std::copy(std::begin(bits), std::end(bits), e.bits);
    e.owner = d.m_Login.Value();
    e.group = d.m_GroupsName.Value();
    e.size = d.m_Size.Value();
    e.modified = d.m_Modified.Value();
    e.name = d.m_FilesName.Value();
    return e;
}

bool HasChildren(std::int32_t id)
{
    CDBPathFind child;
    child.Open(ChildrenOf(id));
    return !child.IsEOF();
}

// "-la sub" is "sub": clients send ls options ("LIST -a", "NLST -la"), and other servers take
// or ignore them. Leading words that start with "-" are options here, never a path.
std::string WithoutOptions(const std::string& argument)
{
    std::size_t at = 0;
    // With "-l -a sub", the blank at 2 moves at to 3, the blank at 5 moves it to 6, and "sub" is
    // left. "-la" alone has no blank and gives an empty string.
    while (at < argument.size() && argument[at] == '-') {
        const std::size_t blank = argument.find(' ', at);
        if (blank == std::string::npos)
            return {};
        at = argument.find_first_not_of(' ', blank);
        if (at == std::string::npos)
            return {};
    }
    return argument.substr(at);
}

std::string NameAfterLastSlash(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    // "a/b" gives "b", a path without a slash comes back whole, and "a/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Directories shared by a group are top-level too, with parent 0, but carry a negative size; the
// size test tells a user's root from them.
bool IsUserRoot(const CDBFile& row)
{
    return row.m_Parent.Value() == 0 && row.m_Size.Value() >= 0 && row.m_Directory.Value();
}

// Whether another entry of that name is in the directory (names compare as lookups do).
bool NameTaken(std::int32_t parentId, const std::string& name, std::int32_t except)
{
    CDBPathFind other;
    other.Open(OtherChildNamed(parentId, name, except));
    return !other.IsEOF();
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The last character is kept, so "/" stays "/", while "/srv/a//" becomes "/srv/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

void CFtpSession::OnList(const std::string& argument)
{
    // Options alone leave an empty path, which StartListing gets as no path at all, so the current
    // directory is listed.
    const std::string path = WithoutOptions(argument);
    StartListing(path, !path.empty(), true);
}

void CFtpSession::OnNlst(const std::string& argument)
{
    const std::string path = WithoutOptions(argument);
    StartListing(path, !path.empty(), false);
}

void CFtpSession::StartListing(const std::string& path, bool hasPath, bool longForm)
{
    if (m_dataOpen) {
        Reply("125 Data connection already open.  Transfer starting.\r\n");
        return;
    }
    if (hasPath) {
        auto id = ResolvePath(path);
        m_listDirId = id ? *id : 0;
    } else {
        m_listDirId = CurrentDirectory();
    }
    m_listLong = longForm;
    m_listMachine = false;
    StartTransfer(StartStep::Listing);
}

void CFtpSession::ListingStart()
{
    Reply("150 File status OK.  Opening data connection.\r\n");
    m_dataOpen = true;
    if (m_dataSocket)
        m_dataSocket->BeginListing(m_listMachine ? CDataSocket::MachineListing
                                   : m_listLong  ? CDataSocket::LongListing
                                                 : CDataSocket::NameListing,
                                   m_listDirId);
}

namespace {

// Writes each entry's line straight into the listing's text.
class CListingLines : public IListingSink {
public:
    CListingLines(std::string& out, bool longForm, std::time_t now)
        : m_out(out), m_start(out.size()), m_longForm(longForm), m_year(ListingYear(now))
    {}
    void Restart() override { m_out.resize(m_start); }
    void Row(const ListingRow& row) override
    {
        if (!m_longForm) {
            m_out.append(row.name).append("\r\n", 2);
            return;
        }
        ListEntry e;
        e.directory = row.directory;
        e.link = row.link;
        std::copy(std::begin(row.bits), std::end(row.bits), e.bits);
        e.owner = row.owner;
        e.group = row.group;
        e.size = row.size;
        e.modified = row.modified;
        e.name = row.name;
        AppendLongLine(m_out, e, false, m_year);
    }

private:
    std::string& m_out;
    std::size_t m_start;
    bool m_longForm;
    int m_year;
};

}  // namespace

bool CFtpSession::ProduceListing(CDataSocket& socket, CDataSocket::Kind kind, std::int32_t id)
{
    if (id == 0)
        return true;
    if (kind == CDataSocket::MachineListing)
        return ProduceMachineListing(socket, id);
    const bool longForm = kind == CDataSocket::LongListing;
    const std::time_t now = std::time(nullptr);
    try {
        CDatabase::Lease lease(Database());
        CDBDirectory dir;
        if (!dir.OpenById(id))
            return true;
        if (!dir.m_Directory.Value()) {
            socket.QueueLine(longForm ? FormatLongLine(EntryOf(dir), false, now) : dir.m_FilesName.Value() + "\r\n");
            return true;
        }
        if (!CheckRead(dir))
            return true;
        // A user's root also shows the directories its group shares (all of them top-level:
        // saying so lets the group index find them without reading the group's every entry).
        std::optional<std::int32_t> shared;
        if (dir.m_Parent.Value() == 0 && dir.m_Size.Value() >= 0)
            shared = dir.m_GroupID.Value();
        CListingLines lines(socket.ListingText(), longForm, now);
        ReadDirectoryListing(dir.m_ID.Value(), shared, longForm ? ListingColumns::Long : ListingColumns::Names, lines);
        return true;
    } catch (const CDBException& e) {
        // An empty listing must not pass for a complete one: the client is told it failed.
        Operator().Tell(e.Message(), OperatorIcon::Error);
        return false;
    }
}

void CFtpSession::OnStatPath(const std::string& argument)
{
    // Options alone name the current directory.
    const std::string stripped = WithoutOptions(argument);
    const bool optionsAlone = stripped.empty() && !argument.empty() && argument[0] == '-';
    const std::string path = optionsAlone ? std::string(1, '.') : stripped;
    std::string pending;
    pending.swap(m_pending);
    Reply("211-status of %s:\n", path.c_str());
    const std::time_t now = std::time(nullptr);
    if (auto id = ResolvePath(path)) {
        CDBDirectory row;
        if (row.OpenById(*id)) {
            if (row.m_Directory.Value()) {
                CDBDirectory children;
                children.Open(ChildrenOf(row.m_ID.Value()));
                for (; !children.IsEOF(); children.MoveNext())
                    Reply("%s", FormatLongLine(EntryOf(children), true, now).c_str());
            } else {
                Reply("%s", FormatLongLine(EntryOf(row), true, now).c_str());
            }
        }
    } else {
        Reply("%s: No such file or directory\n", path.c_str());
    }
    m_pending.swap(pending);
    Reply("211 End of Status\n");
}

bool CFtpSession::WaitForEntry(const std::string& path) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (ResolvePath(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void CFtpSession::OnMkd(const std::string& path)
{
    if (ResolvePath(path)) {
        Reply("550 Path already exists\r\n");
        return;
    }
    const std::string name = CutTrailingBlanks(NameAfterLastSlash(path));
    if (HasForbiddenCharacter(name) || !IsSafeName(name)) {
        Reply("553 %s: invalid directory name.\r\n", path.c_str());
        return;
    }
    auto parentId = ResolveParentDir(path);
    CDBFile parent;
    if (!parentId || !parent.OpenById(*parentId)) {
        Reply("550 Unable to create directory.  Invalid path.\r\n");
        return;
    }
    // A directory that maps no folder takes no folder either.
    const auto physical = JoinPhysical(parent.m_Path.Value(), name);
    if (!CheckWrite(parent) || IsUserRoot(parent) || m_anonymous || !parent.m_Directory.Value() || !physical) {
        Reply("550 Unable to create directory.  Access denied.\r\n");
        return;
    }
    if (::mkdir(physical->c_str(), 0755) != 0) {
        // Another session may have made the folder a moment ago and be adding its row: answer
        // once that row is there, so that this client's next command finds the directory.
        struct stat st {};
        if (errno == EEXIST && ::stat(physical->c_str(), &st) == 0 && st.st_ctime + 2 >= std::time(nullptr) &&
            WaitForEntry(path)) {
            Reply("550 Path already exists\r\n");
            return;
        }
        Reply("550 Unable to create directory.\r\n");
        return;
    }
    try {
        CDBFile row;
        const std::int64_t now = DbNow();
        StartNewEntry(row, {name, *physical, *parentId, m_domainId, m_userId, m_groupId, true, 0, now, now, now});
        SetEntryMode(row, "rw-rw-rwx");
        row.Update();
    } catch (const CDBException&) {
        // No folder without its row: it was made just now and is still empty.
        ::rmdir(physical->c_str());
        throw;
    }
    if (m_extended) {
        // The new directory's path from the root; quotes in it are doubled.
        std::string quoted;
        for (char c : AbsolutePath(path)) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        Reply("257 \"%s\" created.\r\n", quoted.c_str());
        return;
    }
    Reply("250 MKD command successful.\r\n");
}

void CFtpSession::OnRmd(const std::string& path)
{
    auto id = ResolvePath(path);
    CDBFile row;
    if (!id || !row.OpenById(*id)) {
        Reply("550 No such directory.\r\n");
        return;
    }
    // A user's root goes only with its account.
    if (!CheckWrite(row) || IsUserRoot(row)) {
        Reply("550 %s not deleted.  Access denied.\r\n", path.c_str());
        return;
    }
    if (!row.m_Directory.Value()) {
        Reply("553 %s not a directory.\r\n", path.c_str());
        return;
    }
    if (HasChildren(*id)) {
        Reply("450 %s not empty.\r\n", path.c_str());
        return;
    }
    const std::string folder = row.m_Path.Value();
    try {
        row.Delete();
    } catch (const CDBException&) {
        Reply("550 %s not removed.\r\n", path.c_str());
        return;
    }
    if (!folder.empty())
        ::rmdir(folder.c_str());  // a folder that will not go is left behind
    WriteLog(m_userId, m_clientAddress, LogDELETE, 0, folder);
    Reply("250 RMD command successful.\r\n");
}

void CFtpSession::OnDele(const std::string& path)
{
    if (!m_deleteOwnFiles) {
        Reply("550 %s not deleted.  Access denied.\r\n", path.c_str());
        return;
    }
    auto id = ResolvePath(path);
    CDBFile row;
    if (!id || !row.OpenById(*id)) {
        Reply("550 No such file or directory.\r\n");
        return;
    }
    if (!CheckWrite(row) || IsUserRoot(row)) {
        Reply("550 %s not deleted.  Access denied.\r\n", path.c_str());
        return;
    }
    if (row.m_Directory.Value()) {
        if (HasChildren(*id)) {
            Reply("450 Directory is not empty.\r\n");
            return;
        }
        const std::string folder = row.m_Path.Value();
        try {
            row.Delete();
        } catch (const CDBException&) {
            Reply("550 Unable to delete directory.\r\n");
            return;
        }
        WriteLog(m_userId, m_clientAddress, LogDELETE, 0, folder);
        Reply("250 DELE command successful.\r\n");
        return;
    }
    CDBFile parent;
    std::optional<std::string> physical;
    if (!parent.OpenById(row.m_Parent.Value()) ||
        !(physical = JoinPhysical(parent.m_Path.Value(), row.m_Name.Value())) || ::unlink(physical->c_str()) != 0) {
        Reply("450 %s not deleted.\r\n", path.c_str());
        return;
    }
    try {
        row.Delete();
    } catch (const CDBException& e) {
        // The file is gone already; the client is told so, the operator why the row stays.
        Operator().Tell(e.Message(), OperatorIcon::Error);
    }
    WriteLog(m_userId, m_clientAddress, LogDELETE, 0, *physical);
    Reply("250 DELE command successful.\r\n");
}

// Remembers the entry for RNTO in m_renameFrom, where 0 means none. A failed RNFR also drops an
// earlier choice. The write right is left for OnRnto to check.
void CFtpSession::OnRnfr(const std::string& path)
{
    CDBFile row;
    auto id = ResolvePath(path, &row);
    m_renameFrom = id ? *id : 0;
    if (id && IsUserRoot(row)) {
        m_renameFrom = 0;
        Reply("550 File not renamed.  Access denied.\r\n");
    } else if (id) {
        Reply("350 File OK.  Waiting destination name.\r\n");
    } else {
        Reply("550 %s: File or directory does not exist.\r\n", path.c_str());
    }
}

void CFtpSession::OnRnto(const std::string& argument)
{
    if (!m_renameOwnFiles) {
        Reply("550 File not renamed.  Access denied.\r\n");
        return;
    }
    if (m_renameFrom == 0) {
        Reply("503 Bad sequence of commands.\r\n");
        return;
    }
    // With the extensions on, a path moves the entry to another directory the session sees.
    const bool move = m_extended && argument.find('/') != std::string::npos;
    const std::string newName = CutTrailingBlanks(move ? NameAfterLastSlash(argument) : argument);
    // A name with a separator, or "." or "..", would move the entry out of its directory.
    if (HasForbiddenCharacter(newName) || !IsSafeName(newName)) {
        m_renameFrom = 0;
        Reply("550 Invalid file name.\r\n");
        return;
    }
    CDBFile row;
    if (!row.OpenById(m_renameFrom) || !CheckWrite(row)) {
        Reply("550 File not renamed.  Access denied.\r\n");
        return;
    }
    CDBFile parent;
    if (!parent.OpenById(row.m_Parent.Value())) {
        Reply("550 File not renamed.\r\n");
        return;
    }
    CDBFile target;
    if (move) {
        const auto targetId = ResolveParentDir(argument);
        if (!targetId || !target.OpenById(*targetId) || !target.m_Directory.Value()) {
            Reply("550 File not renamed.  Invalid path.\r\n");
            return;
        }
        // The directory receives an entry: the rights of a STOR there.
        if (!CheckWrite(target) || IsUserRoot(target) || !JoinPhysical(target.m_Path.Value(), newName)) {
            Reply("550 File not renamed.  Access denied.\r\n");
            return;
        }
        // A directory never moves into itself or below itself.
        if (row.m_Directory.Value()) {
            for (std::int32_t at = target.m_ID.Value(), steps = 0; at != 0 && steps < 1000; ++steps) {
                if (at == row.m_ID.Value()) {
                    Reply("550 File not renamed.\r\n");
                    return;
                }
                CDBPathFind up;
                at = up.OpenById(at) ? up.m_Parent.Value() : 0;
            }
        }
    } else if (!target.OpenById(parent.m_ID.Value())) {
        Reply("550 File not renamed.\r\n");
        return;
    }
    // Another entry of the new name stays what it is: nothing is renamed onto it.
    if (NameTaken(target.m_ID.Value(), newName, row.m_ID.Value())) {
        Reply("550 File not renamed.\r\n");
        return;
    }
    const bool directory = row.m_Directory.Value();
    const auto from = JoinPhysical(parent.m_Path.Value(), row.m_Name.Value());
    const auto to = JoinPhysical(target.m_Path.Value(), newName);
    // A file lies in its parent's folder. A directory's folder moves only when it is the one
    // its place in the tree names; one mapped to a folder elsewhere (or a link) stays where it
    // is, and only its row is renamed.
    const bool onDisk =
        !directory || (from && WithoutTrailingSlashes(row.m_Path.Value()) == WithoutTrailingSlashes(*from));
    if (onDisk &&
        (!from || !to || ::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) != 0)) {
        if (move && errno == EXDEV)
            Reply("553 File not renamed.  Cannot move across file systems.\r\n");
        else
            Reply("550 File not renamed.\r\n");
        return;
    }
    row.Edit();
    row.m_Name = newName;
    if (move)
        row.m_Parent = target.m_ID.Value();
    if (directory && onDisk)
        row.m_Path = *to;
    row.Update();
    if (directory && onDisk) {
        // Keep the folders of the directories below pointing at their moved place.
        std::vector<std::int32_t> pending{m_renameFrom};
        const std::string oldPrefix = WithoutTrailingSlashes(*from) + "/";
        while (!pending.empty()) {
            std::int32_t at = pending.back();
            pending.pop_back();
            CDBFile child;
            child.Open(SubdirectoriesOf(at));
            for (; !child.IsEOF(); child.MoveNext()) {
                pending.push_back(child.m_ID.Value());
                const std::string p = child.m_Path.Value();
                if (p.compare(0, oldPrefix.size(), oldPrefix) == 0) {
                    child.Edit();
                    child.m_Path = *to + "/" + p.substr(oldPrefix.size());
                    child.Update();
                }
            }
        }
    }
    WriteLog(m_userId, m_clientAddress, LogRENAME, m_renameFrom);
    Reply("250 RNTO command successful.\r\n");
}
