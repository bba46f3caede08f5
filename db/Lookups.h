#pragma once
// The shared lookups: names by ID, the IDs of a domain's reserved records, whether a name
// exists in a directory, and an entry's virtual path. Each works on a shared record object
// under that object's lock. Failures throw CDBException.

#include <cstdint>
#include <string>

std::string GetUserLogin(std::int32_t userId);    // "<Unknown>" when there is no such user
std::string GetGroupName(std::int32_t groupId);   // "<Unknown>" when there is no such group
std::int32_t GetUserDomain(std::int32_t userId);  // 0 when none
std::int32_t GetGroupDomain(std::int32_t groupId);
std::int32_t GetSystemGroupId(std::int32_t domainId);    // 0 when none
std::int32_t GetAnonymousUserId(std::int32_t domainId);  // 0 when none
// The domain's "system" user; created with its root directory when it is missing.
std::int32_t GetSystemUserId(std::int32_t domainId);
bool LoginExists(const std::string& login, std::int32_t domainId);
// Whether `parentId` holds an entry called `name` (compared without case), other than
// `exceptId`: a rename that changes only the case must not find the entry itself.
bool EntryExists(std::int32_t parentId, const std::string& name, std::int32_t exceptId = 0);
// "/" for a root, "/dir/file" below it; empty when the entry does not exist.
std::string GetEntryPath(std::int32_t fileId);
