#pragma once
// The names on the command line to the rows they name: exactly those rows, whatever the
// name holds (quotes, "%", "_", ";", UTF-8). An unknown name is a refusal.

#include <cstdint>
#include <string>

class CDBFile;

struct DomainRef {
    std::int32_t id = 0;
    std::string name;
};

struct UserRef {
    std::int32_t id = 0;
    std::int32_t group = 0;
    std::int32_t root = 0;
    std::string login;
};

DomainRef FindDomain(const std::string& name);
std::int32_t FindGroup(const DomainRef& domain, const std::string& name);
UserRef FindUser(const DomainRef& domain, const std::string& login);

// The entry a path names as the user's sessions see it, walked from the user's root.
// With `row`, the entry's whole row is read into it.
std::int32_t FindEntry(const UserRef& user, const std::string& vpath, CDBFile* row = nullptr);

// Logins and group names are stored lower case, of a to z, 0 to 9 and "_" only; the windows
// cut a typed name at the first other character. Refused here, so that what is stored is
// what was given.
void CheckNewName(const std::string& what, const std::string& name);
