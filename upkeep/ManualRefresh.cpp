/*
 * Runs a refresh by hand through two callbacks, one that edits the options and one that performs
 * the run, so no window code is needed here.
 */
#include "upkeep/ManualRefresh.h"

#include "db/EntryPermissions.h"
#include "db/Queries.h"
#include "db/TableRecords.h"

RefreshParams ParamsFromOptions(const RefreshOptions& o)
{
    RefreshParams p;
    p.includeSubdirectories = o.includeSubdirectories;
    p.includeHidden = o.includeHidden;
    p.includeSystem = o.includeSystem;
    p.purge = o.purge;
    p.addNew = o.addNew;
    SetPermissions(p, PermissionsOf(o));
    return p;
}

std::optional<RefreshOutcome> ManualRefresh(std::int32_t directoryId, const RefreshOptionsEditor& edit,
                                            const RefreshRunner& run)
{
    RefreshOptions options;
    if (!edit(options))
        return std::nullopt;
    // Looked up only after the options are confirmed, so a record deleted in the meantime is
    // noticed.
    CDBFile dir;
    if (!dir.OpenById(directoryId))
        return std::nullopt;
    const std::int32_t domain = dir.m_Domain.Value();
    const OwnerGroup who = ResolveOwner(ManualOwnerPlan(options.ownership, dir.m_Parent.Value()), domain);
    RefreshParams p = ParamsFromOptions(options);
    // An owner or group of 0 makes RefreshDirectory use the directory record's own.
    p.owner = who.owner;
    p.group = who.group;
    p.root = directoryId;
    p.domain = domain;
    return run(p);
}
