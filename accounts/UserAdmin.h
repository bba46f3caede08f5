#pragma once
// Adding, editing and deleting accounts. The operator who is asked and told, the sheet and the
// pieces owned by the directory window come in as seams. Database errors
// throw CDBException and end the command.

#include "accounts/PasswordField.h"
#include "accounts/UserSheet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CDBUser;
class IOperator;

struct UserAdminSeams {
    explicit UserAdminSeams(IOperator& op) : op(op) {}

    IOperator& op;
    IUserSheet* sheet = nullptr;
    // "Select Group" over the domain's groups: the chosen group's ID, 0 when declined.
    std::function<std::int32_t(std::int32_t domainId)> pickGroup;
    // The file property sheet on an entry, with the entry's name to show and edit.
    std::function<void(std::int32_t entryId, std::string& name)> editEntryProperties;
    // Told once an account has been added, so open lists and the tree show it.
    std::function<void(std::int32_t userId)> userAdded;
    // How passwords are hashed; empty: the stored form of the login check.
    PasswordHasher hashPassword;
};

// "%x %X" in local time.
std::string FormatLastOn(std::int64_t when);

// The domain picker: every domain's name; the chosen domain's ID, 0 when declined.
std::int32_t PickDomain(IOperator& op);

// Shows the sheet on the record's members; on OK copies the edits back and normalises the login.
// False also when the password could not be hashed: the operator is told, and nothing is saved.
bool EditUserRecord(IOperator& op, CDBUser& user, IUserSheet& sheet, const PasswordHasher& hash = {});

// Adds an account; domainId or groupId 0 let the operator pick. The new ID, 0 when none was added.
std::int32_t AddUser(std::int32_t domainId, std::int32_t groupId, const UserAdminSeams& seams);

// Properties: the login as stored when the row was written, nothing when nothing was.
std::optional<std::string> EditUser(std::int32_t userId, const UserAdminSeams& seams);

// Root Properties: the file property sheet on the account's root directory.
void EditUserRoot(std::int32_t userId, const UserAdminSeams& seams);

// Asks, then deletes the account and its Files rows; true when it was deleted.
bool DeleteUser(IOperator& op, std::int32_t userId);
