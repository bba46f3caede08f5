#include "db/Domains.h"

#include "db/BlockFetch.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Queries.h"
#include "db/ReservedNames.h"
#include "db/RootDirectory.h"
#include "db/SchemaCatalogue.h"
#include "db/StorableText.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"

namespace {

constexpr std::size_t kBlockRows = 256;
// A name's 255 characters take at most 1020 bytes, so a longer name cut by its column still
// holds all the name keeps; only bytes that are not UTF-8 can leave too few for that.
constexpr std::size_t kNameWidth = 1024;

// The domains' IDs and names in ID order, a block at a time into bound columns: opening the
// window reads these two columns of Home and nothing else. False when a cut name did not hold
// the 255 characters the record layer keeps; `out` then holds a part of the rows.
bool ReadDomainsInBlocks(std::vector<DomainChoice>& out)
{
    CDatabase& db = Database();
    const CatalogueSource& source = *CDBHome::TheLayout().source;
    const CDialect& dialect = db.dialect();
    const std::string sql = db.Translation("T-domains", [&] {
        auto column = [&](const char* name) { return dialect.QuoteName(ResolveColumn(source, name).physical); };
        return "SELECT " + column("ID") + ", " + column("Name") + " FROM " + dialect.QuoteName(source.name) +
               " ORDER BY " + dialect.Sort(source, "id");
    });
    return db.Retrying([&](CConnection& connection) {
        out.clear();
        CStatement& statement = connection.Prepared(sql);
        statement.Execute({});
        CBlockFetch block(statement, {{false, 0}, {true, kNameWidth}}, kBlockRows);
        while (const std::size_t n = block.Next()) {
            for (std::size_t r = 0; r < n; ++r) {
                std::string_view name = block.Text(1, r);
                // Kept as the record layer keeps a text: cut to the column's characters.
                const std::size_t kept = KeptLength(name, kTextCharacters);
                if (block.Cut(1, r) && kept == name.size())
                    return false;
                out.push_back({static_cast<std::int32_t>(block.Integer(0, r)), std::string(name.substr(0, kept))});
            }
        }
        return true;
    });
}

// Folds the eight range columns of the current row into four lo/hi pairs, first octet first. The
// record must stand on a row, so callers test IsEOF before calling.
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

std::vector<DomainChoice> ReadDomainList()
{
    std::vector<DomainChoice> out;
    if (ReadDomainsInBlocks(out))
        return out;
    out.clear();
    CDBHome home;
    home.Open(CQuery().SortedBy(Order::Id));
    out.reserve(static_cast<std::size_t>(home.GetRecordCount()));
    for (; !home.IsEOF(); home.MoveNext())
        out.push_back({home.m_ID.Value(), home.m_Name.Value()});
    return out;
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
    // The first matching rule decides and later ones are not looked at. If rule 1 allows and rule
    // 2 refuses the same peer, the result is false and the peer gets in; with the two swapped it
    // is refused. A peer that matches no rule is admitted.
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

bool CheckDomainEdit(IOperator& op, const std::string& formerName, const std::string& newName, const std::string& newIp)
{
    if (formerName != "Default") {
        if (newName != formerName) {
            CDBHome home;
            home.Open(DomainNamed(newName));
            if (!home.IsEOF()) {
                char text[512];
                std::snprintf(text, sizeof text, "A domain by the name '%s' already exists.", newName.c_str());
                op.Tell(text, OperatorIcon::Warning);
                return false;
            }
        }
        return true;
    }
    if (newName != "Default" || !newIp.empty()) {
        op.Tell("The name and IP may not be set for the default domain.", OperatorIcon::Warning);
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
    // The old rows go first, since the new list replaces them whole; an empty list therefore
    // leaves the domain without rules, and IsBlocked then admits everyone.
    ExecuteSql(SqlFormat("delete from block where domain=%d", domainId));
    CDBBlock block;
    block.Open();
    std::int32_t sequence = 0;
    for (const auto& r : rules) {
        block.AddNew();
        block.m_Domain = domainId;
        // Numbering restarts at 1 on each save, so the position in the list becomes the order in
        // which IsBlocked tries the rules.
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
