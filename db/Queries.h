#pragma once
// The questions the server asks of its tables and the changes it makes to many rows at once,
// by name. Callers pass values; the filter and statement texts the server has always written
// are built here, the one place that formats numbers and quotes text into them. Statements
// throw CDBException.

#include "db/Query.h"

#include <cstdint>
#include <string>

// --- Any table or query with an ID column (CRecordset::OpenById opens on one); `column` names
// it where two joined tables have one.
CQuery ById(std::int32_t id, const std::string& column = "ID");

// --- Columns many sources share
CQuery InDomain(std::int32_t domainId);  // "domain=%d": groups, users, reports
CQuery OfUser(std::int32_t userId);      // "userid=%d": file usage, log report

// --- Files
CQuery ChildrenOf(std::int32_t parentId);
CQuery SubdirectoriesOf(std::int32_t parentId);
// Subdirectories with a Path of their own (links have none).
CQuery RealSubdirectoriesOf(std::int32_t parentId);
CQuery PlainFilesIn(std::int32_t parentId);
// The entry called `name` in `parentId`, compared without case.
CQuery ChildNamed(std::int32_t parentId, const std::string& name);
// The same, other than `exceptId`.
CQuery OtherChildNamed(std::int32_t parentId, const std::string& name, std::int32_t exceptId);
// At a walk's first step: the name in the root, or one of the group's shared directories.
CQuery ChildNamedOrShared(std::int32_t parentId, std::int32_t groupId, const std::string& name);
CQuery DirectoryNamed(std::int32_t parentId, const std::string& name);
CQuery DirectoryNamedOrShared(std::int32_t parentId, std::int32_t groupId, const std::string& name);
CQuery RootOf(std::int32_t userId);                // the user's root directory
CQuery SharedDirectoriesOf(std::int32_t groupId);  // the group's shared directories
CQuery AllDirectories();
CQuery DirectoriesInDomain(std::int32_t domainId);
// The directories one level below the roots, without links.
CQuery FirstLevelDirectories();
// The entries whose Path is `folder`, with or without a trailing "/".
CQuery EntriesMappedTo(const std::string& folder);

// --- Users and groups
CQuery UserByLogin(std::int32_t domainId, const std::string& login);
CQuery MembersOf(std::int32_t groupId);
CQuery GroupByName(std::int32_t domainId, const std::string& name);
CQuery SiteRightsOf(std::int32_t groupId);

// --- Domains
CQuery DomainNamed(const std::string& name);
CQuery DomainAt(const std::string& address);  // "ip='%s'"

// --- Changes to many rows
void SetGuestLocked(std::int32_t domainId, bool locked);
void DeleteSiteRightsOf(std::int32_t groupId);
// Gives the files and the members of one group to another.
void MoveGroupFiles(std::int32_t fromGroup, std::int32_t toGroup);
void MoveGroupMembers(std::int32_t fromGroup, std::int32_t toGroup);
void DeleteFilesOf(std::int32_t userId);
void DeleteUserRow(std::int32_t userId);
void DeleteGroupRow(std::int32_t groupId);
void DeleteFileRow(std::int32_t fileId);
// Moves the entry into another directory.
void MoveEntry(std::int32_t entryId, std::int32_t newParent);
// The users, files, groups and SITE rights of a domain.
void DeleteDomainRows(std::int32_t domainId);
// The list of IDs a subtree deletion collects (TempDirUsage): emptied, then its rows deleted
// from Files, and the links into them.
void ClearDeletionList();
void DeleteListedEntries();
void DeleteLinksToListedEntries();
void ClearActivityLog();
