#include "accounts/GroupAdmin.h"

#include "accounts/ListSort.h"
#include "accounts/NormaliseName.h"
#include "accounts/UserAdmin.h"
#include "db/Database.h"
#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/ReservedNames.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"

#include <algorithm>

namespace {

constexpr std::int32_t kConsoleMessageCommand = 9;

void GrantSite(std::int32_t groupId, std::int32_t domainId, const std::vector<std::int32_t>& commands)
{
    CDBSiteList rights;
    rights.Open();
    for (std::int32_t site : commands) {
        rights.AddNew();
        rights.m_GroupID = groupId;
        rights.m_DomainID = domainId;
        rights.m_SiteID = site;
        rights.Update();
    }
}

}  // namespace

SitePage LoadSitePage(std::int32_t groupId, bool newGroup)
{
    SitePage page;
    if (newGroup) {
        page.granted.push_back(kConsoleMessageCommand);
    } else {
        CDBSiteList rights;
        rights.Open(SiteRightsOf(groupId));
        for (; !rights.IsEOF(); rights.MoveNext())
            page.granted.push_back(rights.m_SiteID.Value());
    }
    CDBSite commands;
    commands.Open();
    for (; !commands.IsEOF(); commands.MoveNext())
        page.entries.push_back({commands.m_ID.Value(), commands.m_Name.Value(), commands.m_Help.Value()});
    std::stable_sort(page.entries.begin(), page.entries.end(),
                     [](const SiteEntry& a, const SiteEntry& b) { return CompareNoCase(a.name, b.name) < 0; });
    return page;
}

GroupEdit EditGroupRecord(IOperator& op, CDBGroup& group, bool newGroup, IGroupSheet& sheet)
{
    const std::string former = group.m_Name.Value();
    const std::int32_t id = newGroup ? 0 : group.m_ID.Value();
    const std::optional<GroupSheetResult> result =
        sheet.Show({former, group.m_Comment.Value()}, [id, newGroup] { return LoadSitePage(id, newGroup); });
    if (!result)
        return {};
    std::string name = result->values.name;
    if (former == kSystemGroup && name != former) {
        op.Tell("Warning! The 'system' group may not have its name changed.", OperatorIcon::Warning);
        name = former;
    }
    group.m_Name = name;
    group.m_Comment = result->values.comment;
    return {true, result->site};
}

std::int32_t AddGroup(std::int32_t domainId, const GroupAdminSeams& seams)
{
    if (domainId == 0 && (domainId = PickDomain(seams.op)) == 0)
        return 0;
    CDBGroup buffer;
    buffer.m_Domain = domainId;
    const GroupEdit edit = EditGroupRecord(seams.op, buffer, true, *seams.sheet);
    if (!edit.ok)
        return 0;
    const std::string name = NormaliseName(buffer.m_Name.Value());

    CDBGroup row;
    row.Open(GroupByName(domainId, name));
    if (!row.IsEOF()) {
        seams.op.Tell("Group already exists.", OperatorIcon::Warning);
        return 0;
    }
    row.AddNew();
    row.m_Domain = domainId;
    row.m_Name = name;
    row.m_Comment = buffer.m_Comment;
    row.Update();
    row.Requery();
    if (row.IsEOF())
        return 0;
    const std::int32_t id = row.m_ID.Value();
    if (edit.site)
        GrantSite(id, domainId, *edit.site);
    if (seams.groupAdded)
        seams.groupAdded(id);
    return id;
}

std::optional<GroupSheetValues> EditGroup(std::int32_t groupId, const GroupAdminSeams& seams)
{
    CDBGroup group;
    if (!group.OpenById(groupId))
        return std::nullopt;
    group.Edit();
    const std::string former = group.m_Name.Value();
    const GroupEdit edit = EditGroupRecord(seams.op, group, false, *seams.sheet);
    if (!edit.ok) {
        group.CancelUpdate();
        return std::nullopt;
    }
    // A name stored by other means keeps its form until someone edits it.
    const std::string name = group.m_Name.Value() == former ? former : NormaliseName(group.m_Name.Value());
    if (name.empty()) {
        seams.op.Tell("The group name cannot be blank.", OperatorIcon::Warning);
        group.CancelUpdate();
        return std::nullopt;
    }
    group.m_Name = name;
    const std::int32_t domainId = group.m_Domain.Value();
    CDBGroup same;
    same.Open(GroupByName(domainId, name));
    if (name != former && !same.IsEOF()) {
        seams.op.Tell("A group by this name already exists.", OperatorIcon::Warning);
        group.CancelUpdate();
        return std::nullopt;
    }
    group.Update();
    if (edit.site) {
        DeleteSiteRightsOf(groupId);
        GrantSite(groupId, domainId, *edit.site);
    }
    return GroupSheetValues{name, group.m_Comment.Value()};
}

bool DeleteGroup(IOperator& op, std::int32_t groupId)
{
    if (op.Ask("Caution: this will change all files and users that use the group.  Continue?",
               OperatorButtons::OkCancel, OperatorAnswer::Ok, OperatorIcon::Question) != OperatorAnswer::Ok)
        return false;
    CDBGroup group;
    if (!group.OpenById(groupId))
        return false;
    if (group.m_Name.Value() == kSystemGroup) {
        op.Tell("Cannot delete the 'system' group.", OperatorIcon::Warning);
        return false;
    }
    const std::int32_t systemGroup = GetSystemGroupId(GetGroupDomain(groupId));
    MoveGroupFiles(groupId, systemGroup);
    MoveGroupMembers(groupId, systemGroup);
    group.Delete();
    return true;
}
