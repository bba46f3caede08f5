#pragma once
// Domains (virtual servers): which one serves a connection, whether its rules admit the
// peer, and the records every domain must hold.

#include "db/BlockRule.h"

#include <cstdint>
#include <string>
#include <vector>

class IOperator;

struct DomainChoice {
    std::int32_t id = 0;
    std::string name;
};

struct DomainGroup {
    std::int32_t id = 0;
    std::string name;
    std::string comment;
};

// Every domain's ID and name in ID order. The two columns are read a block at a time into bound
// columns; a name cut by its column is read again the record layer's way, so every name is the
// one a record would hold.
std::vector<DomainChoice> ReadDomainList();

// The domain's groups in the order the database returns them.
std::vector<DomainGroup> GroupsOfDomain(std::int32_t domainId);

// The domain whose IP is the local address, else "Default".
DomainChoice ChooseDomain(const std::string& localAddress);

// True when the domain's rules, taken in sequence, refuse the peer.
bool IsBlocked(std::int32_t domainId, const std::string& peerAddress);

// Makes sure a domain of that name exists; true when it created one (with its records).
bool CreateDomain(const std::string& name);

// Creates whatever is missing of the "system" group and the "anonymous" and "system" users.
void CreateDomainRecords(std::int32_t domainId);

// The check run when the domain sheet is closed with OK; tells the operator why it refuses.
bool CheckDomainEdit(IOperator& op, const std::string& formerName, const std::string& newName,
                     const std::string& newIp);

// The domain's rules in the order the page shows them.
std::vector<BlockRule> LoadBlockRules(std::int32_t domainId);
// Rewrites the domain's rules as a whole, in list order, Sequence 1, 2, 3 ...
void SaveBlockRules(std::int32_t domainId, const std::vector<BlockRule>& rules);
