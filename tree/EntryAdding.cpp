/*
 * Takes a new row of the virtual tree from a draft in memory to the database. AddEntry builds the
 * record, lets the operator edit it, checks the result and inserts it, in that order: the checks
 * must follow the sheet because the name and the path can be changed there. The draft is never
 * bound to a row; InsertEntry copies it into a fresh one. A database exception from any of these
 * steps ends in a message and the result 0.
 */
#include "tree/EntryAdding.h"

#include "db/DbError.h"
#include "db/Lookups.h"
#include "db/Queries.h"
#include "tree/EntryProperties.h"
#include "tree/PathCreation.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// One column's value, null included, marked to be written.
void CopyColumn(const CRecordColumn& column, const CDBFile& from, CDBFile& to)
{
    // field() wants a record it may change, hence the cast; `from` serves only as the source of
    // the value.
    CField& source = column.field(const_cast<CDBFile&>(from));
    CField& target = column.field(to);
    target.Load(source.Store(column.column->kind));
    target.SetChanged(true);
}

// Every column of the row copied into a record not bound to a row.
void CopyRow(const CDBFile& from, CDBFile& to)
{
    for (const CRecordColumn& column : CDBFile::TheLayout().columns)
        CopyColumn(column, from, to);
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps the root: "/srv/x//" becomes "/srv/x", but "//" ends as "/" and not as
    // an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::int32_t UserRootDirectory(std::int32_t userId)
{
    CDBUser user;
    user.OpenById(userId);
    return user.IsEOF() ? 0 : user.m_RootDirectory.Value();
}

bool CEntryAdding::Refuse(const char* text)
{
    m_op.Tell(text, OperatorIcon::Warning);
    return false;
}

bool CEntryAdding::BuildNewRecord(CDBFile& record, std::int32_t parentId, const std::string& name,
                                  const std::string& path, std::int32_t linkTarget, std::int32_t sharedGroup)
{
    std::string parentPath;
    if (parentId != 0) {
        CDBFile parent;
        // Entries are added to directories only: a file's row would make the new one a file.
        if (!parent.OpenById(parentId) || !parent.m_Directory.Value() || parent.m_Link.Value() != 0)
            return false;
        // Everything is copied first, so owner, group, domain and permissions come from the
        // parent; the assignments below then replace what must differ. The copy also carries the
        // parent's ID, which InsertEntry leaves out.
        CopyRow(parent, record);
        parentPath = parent.m_Path.Value();
    }
    record.m_Name = name;
    record.m_Path = path.empty() ? ProposedEntryPath(parentPath, name) : path;
    record.m_Description = "";
    record.m_Title = "";
    record.m_Parent = parentId;
    record.m_Link = linkTarget;
    // A shared directory is added with parent 0, so nothing was copied above and its owner,
    // domain, dates and permissions have to be set here. One `now` gives the three dates the same
    // value.
    if (sharedGroup != 0) {
        const std::int64_t now = DbNow();
        record.m_GroupID = sharedGroup;
        record.m_Created = now;
        record.m_LastRead = now;
        record.m_Modified = now;
        record.m_Directory = true;
        record.m_Downloads = 0;
        record.m_Size = -1;
        record.m_GroupRead = true;
        record.m_GroupWrite = true;
        record.m_GroupExecute = true;
        record.m_UserRead = false;
        record.m_UserWrite = false;
        record.m_UserExecute = false;
        record.m_OtherRead = false;
        record.m_OtherWrite = false;
        record.m_OtherExecute = false;
        const std::int32_t domain = GetGroupDomain(sharedGroup);
        record.m_Domain = domain;
        record.m_UserID = GetSystemUserId(domain);
    }
    return true;
}

bool CEntryAdding::ValidateNewEntry(const CDBFile& record)
{
    if (EntryExists(record.m_Parent, record.m_Name))
        return Refuse("Entry already exists.");
    // EditEntryRecord empties a link's Path before showing the sheet, so the test for an absolute
    // path would refuse a link left that way.
    if (record.m_Link != 0)
        return true;
    const std::string& path = record.m_Path.Value();
    // A relative path would be taken against whatever folder the program runs in.
    if (!IsAbsolute(path))
        return Refuse("The path does not refer to a directory.");
    {
        // The database compares text without case; the disk does not. "/srv/x/" is "/srv/x".
        const std::string folder = WithoutTrailingSlashes(path);
        CDBFile mapped;
        mapped.Open(EntriesMappedTo(folder));
        // The query only narrows the search; this comparison decides. For "/srv/x" a row with
        // "/srv/X" is passed over, while one with "/srv/x/" counts as the same folder.
        for (; !mapped.IsEOF(); mapped.MoveNext())
            if (WithoutTrailingSlashes(mapped.m_Path.Value()) == folder)
                return Refuse("Directory already in use in the database.");
    }
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0) {
        // These three codes mean that the path leads to nothing that exists. Any other, such as
        // EACCES, leaves open what is there, so creating the folder is not offered.
        if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG)
            return Refuse("The path does not refer to a directory.");
        if (m_op.Ask("Path does not exist.  Create?", OperatorButtons::OkCancel, OperatorAnswer::Ok) !=
            OperatorAnswer::Ok)
            return false;
        // The folder is made before the row is inserted, so it stays on the disk when the insert
        // fails.
        if (!CreatePathDirectories(path))
            return Refuse("Unable to create path.");
        return true;
    }
    if (!S_ISDIR(seen.st_mode))
        return Refuse("The path does not refer to a directory.");
    return true;
}

std::int32_t CEntryAdding::InsertEntry(const CDBFile& record)
{
    CDBFile row;
    row.Open();
    row.AddNew();
    for (const CRecordColumn& column : CDBFile::TheLayout().columns)
        if (&column.field(row) != &row.m_ID)
            CopyColumn(column, record, row);
    row.Update();
    if (const std::int64_t id = row.GetLastInsertedId())
        return static_cast<std::int32_t>(id);
    // Found again by its content where the engine does not say.
    row.Open(ChildNamed(record.m_Parent.Value(), record.m_Name.Value()).SortedBy(Order::IdDescending));
    // The highest ID comes first, so of several rows with this name below the parent the latest is
    // taken.
    return row.IsEOF() ? 0 : row.m_ID.Value();
}

std::int32_t CEntryAdding::AddEntry(std::int32_t parentId, const std::string& name, const std::string& path,
                                    std::int32_t linkTarget, std::int32_t sharedGroup)
{
    try {
        CDBFile record;
        // Up to InsertEntry the record exists only in this local variable, so leaving early drops
        // the draft without adding a row.
        if (!BuildNewRecord(record, parentId, name, path, linkTarget, sharedGroup))
            return 0;
        if (!CEntryProperties(m_op, m_sheets).EditEntryRecord(record))
            return 0;
        if (!ValidateNewEntry(record))
            return 0;
        return InsertEntry(record);
    } catch (const CDBException& e) {
        m_op.Tell(e.Message(), OperatorIcon::Error);
        return 0;
    }
}
