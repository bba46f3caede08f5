/*
 * Looks up the rows that names on the command line stand for and throws CRefusal when there is
 * none, so callers need no test of their own. The lookups build on each other: the DomainRef from
 * FindDomain goes into FindGroup and FindUser, and the UserRef from FindUser gives FindEntry its
 * starting root.
 */
#include "cli/Names.h"

#include "accounts/NormaliseName.h"
#include "cli/Outcome.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "ftp/VirtualPath.h"

namespace {

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

}  // namespace

DomainRef FindDomain(const std::string& name)
{
    CDBHome home;
    home.Open(DomainNamed(name));
    if (home.IsEOF())
        throw CRefusal("No domain named " + Quoted(name) + ".");
    // Hands on the name as stored, which GroupList compares with its rows.
    return {home.m_ID.Value(), home.m_Name.Value()};
}

std::int32_t FindGroup(const DomainRef& domain, const std::string& name)
{
    CDBGroup group;
    group.Open(GroupByName(domain.id, name));
    if (group.IsEOF())
        throw CRefusal("No group named " + Quoted(name) + " in the domain " + Quoted(domain.name) + ".");
    return group.m_ID.Value();
}

UserRef FindUser(const DomainRef& domain, const std::string& login)
{
    CDBUser user;
    user.Open(UserByLogin(domain.id, login));
    if (user.IsEOF())
        throw CRefusal("No user named " + Quoted(login) + " in the domain " + Quoted(domain.name) + ".");
    return {user.m_ID.Value(), user.m_Group.Value(), user.m_RootDirectory.Value(), user.m_Login.Value()};
}

// A path without a leading slash gets one: "docs/a" is walked as "/docs/a" and an empty path as
// "/". An id of 0 is refused just like no result, and the message quotes the path as typed.
std::int32_t FindEntry(const UserRef& user, const std::string& vpath, CDBFile* row)
{
    // A session's paths are its own: from the command line they start at the root.
    const std::string path = vpath.empty() || vpath[0] != '/' ? "/" + vpath : vpath;
    const std::optional<std::int32_t> id = WalkVirtualPath({user.root, user.root, user.group}, path, row);
    if (!id || *id == 0)
        throw CRefusal(Quoted(vpath) + ": No such file or path for " + Quoted(user.login) + ".");
    return *id;
}

void CheckNewName(const std::string& what, const std::string& name)
{
    // A name passes only if NormaliseName leaves it unchanged, so it is refused rather than
    // silently altered.
    if (name.empty() || NormaliseName(name) != name)
        throw CRefusal(Quoted(name) + " cannot be a " + what + ": use lower-case letters a to z, digits and \"_\".");
}
