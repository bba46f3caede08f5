/*
 * Mirrors a directory on disk into the Files table, two levels deep. Folders directly under it
 * become rows below the anonymous account's root directory, and the regular files in them become
 * children of those rows; loose files at the top and deeper folders are passed over. The demo
 * command opens the database and the shared records before calling in, as the records here are
 * given no database.
 */
#include "db/tool/DemoTree.h"

#include "db/Dialect.h"
#include "db/Domains.h"
#include "db/EntryMode.h"
#include "db/Lookups.h"
#include "db/TableRecords.h"

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::int64_t ModifiedTime(const fs::path& p)
{
    struct stat st {};
    // A path that cannot be read gets the current time instead of failing the run.
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : DbNow();
}

}  // namespace

int MapDemoTree(const std::string& dir)
{
    CreateDomain("Default");
    const DomainChoice domain = ChooseDomain("");
    CDBUser guest;
    guest.m_strFilter = SqlFormat("login='anonymous' and domain=%d", domain.id);
    guest.Open();
    if (guest.IsEOF())
        return 0;
    const std::int32_t root = guest.m_RootDirectory.Value();
    const std::int32_t owner = GetSystemUserId(domain.id);
    const std::int32_t group = GetSystemGroupId(domain.id);

    int added = 0;
    for (const auto& folder : fs::directory_iterator(dir)) {
        if (!folder.is_directory())
            continue;
        const std::string name = folder.path().filename().string();
        // Makes a rerun add no duplicates, but files put later into a folder already mapped are
        // not picked up.
        if (EntryExists(root, name))
            continue;
        CDBFile row;
        row.Open();
        row.AddNew();
        row.m_Name = name;
        // Absolute, so the row does not depend on the directory the tool was started in.
        row.m_Path = fs::absolute(folder.path()).string();
        row.m_Parent = root;
        row.m_Directory = true;
        row.m_Domain = domain.id;
        row.m_UserID = owner;
        row.m_GroupID = group;
        row.m_Modified = ModifiedTime(folder.path());
        SetEntryMode(row, name == "incoming" ? "rwxr-xrwx" : "rwxr-xr-x");
        row.Update();
        // The files below need this ID as their parent, so the folder row is stored first.
        const std::int32_t dirId = static_cast<std::int32_t>(row.GetLastInsertedId());
        ++added;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (!file.is_regular_file())
                continue;
            CDBFile f;
            f.Open();
            f.AddNew();
            f.m_Name = file.path().filename().string();
            f.m_Parent = dirId;
            f.m_Directory = false;
            f.m_Domain = domain.id;
            f.m_UserID = owner;
            f.m_GroupID = group;
            f.m_Size = static_cast<std::int64_t>(file.file_size());
            f.m_Modified = ModifiedTime(file.path());
            SetEntryMode(f, "rw-r--r--");
            f.Update();
            // Folders count too: one new folder with three files adds 4.
            ++added;
        }
    }
    return added;
}
