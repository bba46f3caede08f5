// What clients learn about single entries and listings in machine form: SIZE, MDTM, MFMT,
// MLSD and MLST.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Listing.h"
#include "db/QueryRecords.h"
#include "db/TableRecords.h"
#include "ftp/FtpSession.h"
#include "ftp/MachineFacts.h"
#include "ftp/PhysicalPath.h"
#include "platform/Operator.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool IsTopLevelRoot(std::int32_t parent, std::int64_t size)
{
    return parent == 0 && size >= 0;
}

void BitsOf(const CDBDirectory& d, bool bits[9])
{
    const bool b[9] = {d.m_UserRead.Value(),  d.m_UserWrite.Value(),  d.m_UserExecute.Value(),
                       d.m_GroupRead.Value(), d.m_GroupWrite.Value(), d.m_GroupExecute.Value(),
                       d.m_OtherRead.Value(), d.m_OtherWrite.Value(), d.m_OtherExecute.Value()};
    std::copy(std::begin(b), std::end(b), bits);
}

// A file row as RETR takes it: found, a file, and readable by the session.
enum class FileCheck { Found, Missing, NotAFile, Denied };

}  // namespace

std::string CFtpSession::PermFact(bool directory, bool owns, bool inGroup, const bool bits[9], bool userRoot,
                                  bool parentTakesFiles) const
{
    // The clauses of Grants, with the ownership already known.
    auto grants = [&](int kind) {
        if (m_anonymous)
            return bits[6 + kind];
        return (owns && bits[kind]) || (inGroup && bits[3 + kind]) || bits[6 + kind];
    };
    const bool read = grants(0), write = grants(1), execute = grants(2);
    std::string perm;
    if (directory) {
        // A user's root takes no new entry and goes only with its account.
        const bool changes = write && !userRoot;
        if (changes)
            perm += m_anonymous ? "c" : "cm";
        if (changes)
            perm += 'd';
        if (execute)
            perm += 'e';
        if (changes && m_renameOwnFiles)
            perm += 'f';
        if (read)
            perm += 'l';
        return perm;
    }
    // STOR and APPE over a file: the account's switch, then the row's own write bit for another
    // user's file, and a directory that takes files.
    const bool replace = m_overwriteOwnFiles && (owns || write) && parentTakesFiles;
    if (replace)
        perm += 'a';
    if (write && m_deleteOwnFiles)
        perm += 'd';
    if (write && m_renameOwnFiles)
        perm += 'f';
    if (read)
        perm += 'r';
    if (replace)
        perm += 'w';
    return perm;
}

namespace {

// The checks RETR makes before a download, for the commands that tell about a file.
template <class Session>
FileCheck CheckFile(const Session& session, const std::string& path, CDBFile& row)
{
    if (!session.ResolvePath(path, &row))
        return FileCheck::Missing;
    if (row.m_Directory.Value() || row.m_Link.Value() != 0)
        return FileCheck::NotAFile;
    if (!session.CheckRead(row))
        return FileCheck::Denied;
    return FileCheck::Found;
}

// RETR's reply to a check that failed; empty when the file may be told about.
std::string Refusal(FileCheck check, const std::string& path)
{
    switch (check) {
    case FileCheck::Missing: return "550 No such file.\r\n";
    case FileCheck::NotAFile: return "550 " + path + ": Not a file\r\n";
    case FileCheck::Denied: return "550 " + path + ": Access denied.\r\n";
    case FileCheck::Found: break;
    }
    return {};
}

}  // namespace

void CFtpSession::OnSize(const std::string& path)
{
    CDBFile row;
    if (const std::string refusal = Refusal(CheckFile(*this, path, row), path); !refusal.empty()) {
        Reply("%s", refusal.c_str());
        return;
    }
    Reply("213 %lld\r\n", static_cast<long long>(row.m_Size.Value()));
}

void CFtpSession::OnMdtm(const std::string& path)
{
    CDBFile row;
    if (const std::string refusal = Refusal(CheckFile(*this, path, row), path); !refusal.empty()) {
        Reply("%s", refusal.c_str());
        return;
    }
    Reply("213 %s\r\n", UtcTimeValue(row.m_Modified.Value()).c_str());
}

void CFtpSession::OnMfmt(const std::string& argument)
{
    const std::size_t blank = argument.find(' ');
    std::int64_t when = 0;
    if (blank == std::string::npos || !ParseUtcTimeValue(argument.substr(0, blank), when)) {
        Reply("501 Syntax error in parameters or arguments.\r\n");
        return;
    }
    const std::string path = argument.substr(blank + 1);
    CDBFile row;
    if (!ResolvePath(path, &row)) {
        Reply("550 No such file.\r\n");
        return;
    }
    // Changing an entry's time is writing to it: the rights of RNTO on the row.
    if (!CheckWrite(row) || row.m_Link.Value() != 0) {
        Reply("550 %s: Access denied.\r\n", path.c_str());
        return;
    }
    std::optional<std::string> physical;
    if (row.m_Directory.Value()) {
        if (!row.m_Path.Value().empty())
            physical = row.m_Path.Value();
    } else {
        CDBFile parent;
        if (parent.OpenById(row.m_Parent.Value()))
            physical = JoinPhysical(parent.m_Path.Value(), row.m_Name.Value());
        if (!physical) {
            Reply("550 %s: Access denied.\r\n", path.c_str());
            return;
        }
    }
    if (physical) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(when), 0}};
        if (::utimensat(AT_FDCWD, physical->c_str(), times, 0) != 0) {
            Reply("550 %s: Unable to set the time.\r\n", path.c_str());
            return;
        }
    }
    row.Edit();
    row.m_Modified = when;
    row.Update();
    Reply("213 Modify=%s; %s\r\n", UtcTimeValue(when).c_str(), path.c_str());
}

void CFtpSession::OnMlsd(const std::string& argument)
{
    if (m_dataOpen) {
        Reply("125 Data connection already open.  Transfer starting.\r\n");
        return;
    }
    const std::string shown = argument.empty() ? std::string(".") : argument;
    CDBFile row;
    auto id = argument.empty() ? std::optional<std::int32_t>(CurrentDirectory()) : ResolvePath(argument, &row);
    if (id && argument.empty() && !row.OpenById(*id))
        id.reset();
    if (!id) {
        Reply("550 %s: No such file or directory.\r\n", shown.c_str());
        return;
    }
    // A link lists what it stands for.
    if (row.m_Link.Value() != 0 && row.OpenById(row.m_Link.Value()))
        id = row.m_ID.Value();
    if (!row.m_Directory.Value()) {
        Reply("501 %s: Not a directory.\r\n", shown.c_str());
        return;
    }
    if (!CheckRead(row)) {
        Reply("550 %s: Access denied.\r\n", shown.c_str());
        return;
    }
    m_listDirId = *id;
    m_listLong = false;
    m_listMachine = true;
    StartTransfer(StartStep::Listing);
}

namespace {

// Each entry of a machine listing, straight into the listing's text.
class CMachineLines : public IListingSink {
public:
    CMachineLines(const CFtpSession& session, std::string& out, unsigned facts, bool parentTakesFiles)
        : m_session(session), m_out(out), m_start(out.size()), m_facts(facts), m_parentTakesFiles(parentTakesFiles)
    {}
    void Restart() override { m_out.resize(m_start); }
    void Row(const ListingRow& row) override
    {
        MachineEntry e;
        const bool directory = row.directory || row.link;
        e.type = directory ? "dir" : "file";
        e.hasSize = !directory;
        e.size = row.size;
        e.modified = row.modified;
        // An entry of a directory is never a user's root (those are top-level rows).
        const std::string perm = (m_facts & FactPerm) ? m_session.PermFact(directory, row.viewerOwns, row.viewerGroup,
                                                                           row.bits, false, m_parentTakesFiles)
                                                      : std::string();
        e.perm = perm;
        e.id = row.id;
        std::copy(std::begin(row.bits), std::end(row.bits), e.bits);
        e.owner = row.owner;
        e.group = row.group;
        e.name = row.name;
        AppendMachineLine(m_out, e, m_facts);
    }

private:
    const CFtpSession& m_session;
    std::string& m_out;
    std::size_t m_start;
    unsigned m_facts;
    bool m_parentTakesFiles;
};

}  // namespace

MachineEntry CFtpSession::MachineEntryOf(const CDBDirectory& d, std::string_view type, std::string_view name,
                                         std::string& perm, bool parentTakesFiles) const
{
    MachineEntry e;
    e.type = type;
    const bool directory = d.m_Directory.Value() || d.m_Link.Value() != 0;
    e.hasSize = !directory;
    e.size = d.m_Size.Value();
    e.modified = d.m_Modified.Value();
    BitsOf(d, e.bits);
    perm = PermFact(directory, d.m_UserID.Value() == m_userId, d.m_GroupID.Value() == m_groupId, e.bits,
                    IsTopLevelRoot(d.m_Parent.Value(), d.m_Size.Value()), parentTakesFiles);
    e.perm = perm;
    e.id = d.m_ID.Value();
    e.owner = d.m_Login.Value();
    e.group = d.m_GroupsName.Value();
    e.name = name;
    return e;
}

bool CFtpSession::ProduceMachineListing(CDataSocket& socket, std::int32_t id)
{
    try {
        CDatabase::Lease lease(Database());
        CDBDirectory dir;
        if (!dir.OpenById(id) || !dir.m_Directory.Value())
            return true;
        const bool root = IsTopLevelRoot(dir.m_Parent.Value(), dir.m_Size.Value());
        const bool takesFiles = CheckWrite(dir) && !root;
        std::string& out = socket.ListingText();
        std::string perm;
        AppendMachineLine(out, MachineEntryOf(dir, "cdir", ".", perm, false), m_mlstFacts);
        // The level above, as CDUP would reach it, when the listing is of the current directory.
        if (id == CurrentDirectory() && m_depth > 0) {
            CDBDirectory up;
            if (up.OpenById(m_dirIds[m_depth - 1]))
                AppendMachineLine(out, MachineEntryOf(up, "pdir", "..", perm, false), m_mlstFacts);
        }
        std::optional<std::int32_t> shared;
        if (root)
            shared = dir.m_GroupID.Value();
        CMachineLines lines(*this, out, m_mlstFacts, takesFiles);
        ReadDirectoryListing(dir.m_ID.Value(), shared, ListingColumns::Machine, lines, {m_userId, m_groupId});
        return true;
    } catch (const CDBException& e) {
        Operator().Tell(e.Message(), OperatorIcon::Error);
        return false;
    }
}

void CFtpSession::OnMlst(const std::string& argument)
{
    const std::string shown = argument.empty() ? CurrentPath() : argument;
    auto id = argument.empty() ? std::optional<std::int32_t>(CurrentDirectory()) : ResolvePath(argument);
    CDBDirectory row;
    if (!id || !row.OpenById(*id)) {
        Reply("550 %s: No such file or directory.\r\n", shown.c_str());
        return;
    }
    // Whether the entry's directory takes files decides "a" and "w" of a file.
    bool takesFiles = false;
    if (!row.m_Directory.Value()) {
        CDBFile parent;
        takesFiles = parent.OpenById(row.m_Parent.Value()) && CheckWrite(parent) &&
                     !IsTopLevelRoot(parent.m_Parent.Value(), parent.m_Size.Value());
    }
    const bool directory = row.m_Directory.Value() || row.m_Link.Value() != 0;
    std::string perm;
    std::string line;
    AppendMachineLine(line, MachineEntryOf(row, directory ? "dir" : "file", shown, perm, takesFiles), m_mlstFacts,
                      true);
    std::string pending;
    pending.swap(m_pending);
    Reply("250-Listing %s\r\n", shown.c_str());
    Reply("%s", line.c_str());
    m_pending.swap(pending);
    Reply("250 End\r\n");
}
