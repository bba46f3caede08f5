/*
 * Turns a choice of owner into a plan, then a plan into the two IDs a run carries, looking up the
 * domain's system user and group only for the System rule.
 */
#include "upkeep/RefreshOwner.h"

#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/TableRecords.h"

OwnerPlan ManualOwnerPlan(NewOwnership choice, std::int32_t parent)
{
    if (choice == NewOwnership::System || parent == 0)
        return {OwnerPlan::Rule::System, 0, 0};
    return {OwnerPlan::Rule::Scanned, 0, 0};
}

OwnerPlan AutoOwnerPlan(int refNewOwner, std::int32_t userId, std::int32_t groupId)
{
    // A userId of 0 is an unowned directory, so even refNewOwner 1 falls through to System.
    if (refNewOwner == 1 && userId != 0)
        return {OwnerPlan::Rule::Fixed, userId, groupId};
    return {OwnerPlan::Rule::System, 0, 0};
}

OwnerGroup ResolveOwner(const OwnerPlan& plan, std::int32_t domain)
{
    switch (plan.rule) {
    case OwnerPlan::Rule::Fixed: return {plan.owner, plan.group};
    case OwnerPlan::Rule::Scanned: return {0, 0};
    case OwnerPlan::Rule::System: break;
    }
    OwnerGroup chosen;
    chosen.owner = GetSystemUserId(domain);
    chosen.group = GetSystemGroupId(domain);
    return chosen;
}
