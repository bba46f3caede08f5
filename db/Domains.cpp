#include "db/Domains.h"

#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Queries.h"
#include "db/ReservedNames.h"
#include "db/RootDirectory.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"

namespace {

BlockRule RuleOf(const CDBBlock& block)
{
    BlockRule rule;
    rule.allow = block.m_Allow.Value();
    rule.octets = {OctetRange{block.m_IP1Lo.Value(), block.m_IP1Hi.Value()},
                   OctetRange{block.m_IP2Lo.Value(), block.m_IP2Hi.Value()},
                   OctetRange{block.m_IP3Lo.Value(), block.m_IP3Hi.Value()},
                   OctetRange{block.m_IP4Lo.Value(), block.m_IP4Hi.Value()}};
    return rule;
}

}  // namespace

DomainChoice ChooseDomain(const std::string& localAddress)
{
    CDBHome home;
    home.Open(DomainAt(localAddress));
    if (home.IsEOF())
        home.Open(DomainNamed("Default"));
    if (home.IsEOF())
        return {};
    return {home.m_ID.Value(), home.m_Name.Value()};
}

std::vector<DomainGroup> GroupsOfDomain(std::int32_t domainId)
{
    std::vector<DomainGroup> out;
    CDBGroup groups;
    groups.Open(InDomain(domainId));
    for (; !groups.IsEOF(); groups.MoveNext())
        out.push_back({groups.m_ID.Value(), groups.m_Name.Value(), groups.m_Comment.Value()});
    return out;
}

bool IsBlocked(std::int32_t domainId, const std::string& peerAddress)
{
    const auto address = SplitAddress(peerAddress);
    CDBBlock block;
    block.m_strFilter = SqlFormat("`domain`=%d", domainId);
    block.m_strSort = "sequence";
    block.Open();
    for (; !block.IsEOF(); block.MoveNext()) {
        const BlockRule rule = RuleOf(block);
        if (RuleMatches(rule, address))
            return !rule.allow;
    }
    return false;
}

bool CreateDomain(const std::string& name)
{
    CDBHome home;
    home.Open(DomainNamed(name));
    if (!home.IsEOF())
        return false;
    home.AddNew();
    home.m_Name = name;
    home.Update();
    home.Requery();
    std::int32_t id = home.IsEOF() ? 0 : home.m_ID.Value();
    home.Close();
    if (id != 0)
        CreateDomainRecords(id);
    return id != 0;
}

namespace {

// One reserved user, inserted with its root directory when missing.
void EnsureReservedUser(CDBUser& user, std::int32_t domainId, std::int32_t groupId, const char* login,
                        const char* fullName, int maxUsers)
{
    user.Open(UserByLogin(domainId, login));
    if (!user.IsEOF())
        return;
    user.AddNew();
    user.m_Login = login;
    user.m_Name = fullName;
    user.m_Group = groupId;
    user.m_Domain = domainId;
    user.m_Password = "";
    user.m_MaxUsers = static_cast<std::int16_t>(maxUsers);
    user.m_StartDirectory = "/";
    user.m_LastOn = DbNow();
    user.Update();
    user.Requery();
    if (user.IsEOF())
        return;
    const std::int32_t root = CreateRootDirectory(domainId, groupId, user.m_ID.Value(), true);
    user.Edit();
    user.m_RootDirectory = root;
    user.Update();
}

}  // namespace

void CreateDomainRecords(std::int32_t domainId)
{
    CDBGroup group;
    group.Open(GroupByName(domainId, kSystemGroup));
    if (group.IsEOF()) {
        group.AddNew();
        group.m_Name = kSystemGroup;
        group.m_Domain = domainId;
        group.Update();
        group.Requery();
    }
    const std::int32_t groupId = group.IsEOF() ? 0 : group.m_ID.Value();

    CDBUser user;
    EnsureReservedUser(user, domainId, groupId, kAnonymousLogin, "Anonymous User", 255);
    EnsureReservedUser(user, domainId, groupId, kSystemLogin, "System", 0);
}

bool CheckDomainEdit(const std::string& formerName, const std::string& newName, const std::string& newIp)
{
    if (formerName != "Default") {
        if (newName != formerName) {
            CDBHome home;
            home.Open(DomainNamed(newName));
            if (!home.IsEOF()) {
                char text[512];
                std::snprintf(text, sizeof text, "A domain by the name '%s' already exists.", newName.c_str());
                Operator().Tell(text, OperatorIcon::Warning);
                return false;
            }
        }
        return true;
    }
    if (newName != "Default" || !newIp.empty()) {
        Operator().Tell("The name and IP may not be set for the default domain.", OperatorIcon::Warning);
        return false;
    }
    return true;
}

std::vector<BlockRule> LoadBlockRules(std::int32_t domainId)
{
    std::vector<BlockRule> rules;
    CDBBlock block;
    block.m_strFilter = SqlFormat("domain=%d", domainId);
    // Rows are always written in sequence order; sorting keeps that true on every engine.
    block.m_strSort = "sequence";
    block.Open();
    for (; !block.IsEOF(); block.MoveNext()) {
        const BlockRule rule = RuleOf(block);
        rules.push_back(rule);
    }
    return rules;
}

void SaveBlockRules(std::int32_t domainId, const std::vector<BlockRule>& rules)
{
    ExecuteSql(SqlFormat("delete from block where domain=%d", domainId));
    CDBBlock block;
    block.Open();
    std::int32_t sequence = 0;
    for (const auto& r : rules) {
        block.AddNew();
        block.m_Domain = domainId;
        block.m_Sequence = ++sequence;
        block.m_Allow = r.allow;
        block.m_IP1Lo = static_cast<std::int16_t>(r.octets[0].lo);
        block.m_IP1Hi = static_cast<std::int16_t>(r.octets[0].hi);
        block.m_IP2Lo = static_cast<std::int16_t>(r.octets[1].lo);
        block.m_IP2Hi = static_cast<std::int16_t>(r.octets[1].hi);
        block.m_IP3Lo = static_cast<std::int16_t>(r.octets[2].lo);
        block.m_IP3Hi = static_cast<std::int16_t>(r.octets[2].hi);
        block.m_IP4Lo = static_cast<std::int16_t>(r.octets[3].lo);
        block.m_IP4Hi = static_cast<std::int16_t>(r.octets[3].hi);
        block.Update();
    }
}
