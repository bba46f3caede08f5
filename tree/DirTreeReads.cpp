/*
 * Turns database rows into plain NodeRow lists, one level at a time, for the tree to build nodes
 * from. ReadChildNodes picks the query by node kind; users and links are first resolved to a
 * directory, after which they share the reading of subdirectories with plain directories. Nothing
 * is kept between calls.
 */
#include "tree/DirTreeReads.h"

#include "db/Domains.h"
#include "db/Queries.h"
#include "db/TableRecords.h"

namespace {

// The subdirectories and links of a directory, in ID order on every engine.
void ReadDirectoryChildren(std::int32_t directoryId, std::vector<NodeRow>& out)
{
    // A row with a nonzero m_Link becomes a Link node under its own ID, not its target's. For
    // example, row 20 with m_Link 7 gives a Link node 20, and LinkTarget(20) later leads to 7.
    CDBPathFind files;
    files.Open(SubdirectoriesOf(directoryId).SortedBy(Order::Id));
    out.reserve(out.size() + static_cast<std::size_t>(files.GetRecordCount()));
    for (; !files.IsEOF(); files.MoveNext())
        out.push_back({files.m_Link.Value() != 0 ? NodeKind::Link : NodeKind::Directory, files.m_ID.Value(),
                       files.m_Name.Value()});
}

// 0 when the user has no root directory; ReadChildNodes then returns an empty list.
std::int32_t UserRoot(std::int32_t userId)
{
    CDBPathFind root;
    root.Open(RootOf(userId));
    return root.IsEOF() ? 0 : root.m_ID.Value();
}

}  // namespace

std::vector<NodeRow> ReadDomainNodes()
{
    std::vector<NodeRow> out;
    std::vector<DomainChoice> domains = ReadDomainList();
    out.reserve(domains.size());
    for (DomainChoice& d : domains)
        out.push_back({NodeKind::Domain, d.id, std::move(d.name)});
    return out;
}

std::int32_t LinkTarget(std::int32_t linkId)
{
    CDBPathFind link;
    link.OpenById(linkId);
    return link.IsEOF() ? 0 : link.m_Link.Value();
}

std::vector<NodeRow> ReadChildNodes(NodeKind kind, std::int32_t id)
{
    std::vector<NodeRow> out;
    switch (kind) {
    case NodeKind::Domain: {
        CDBGroup groups;
        groups.Open(InDomain(id).SortedBy(Order::Name));
        for (; !groups.IsEOF(); groups.MoveNext())
            out.push_back({NodeKind::Group, groups.m_ID.Value(), groups.m_Name.Value()});
        break;
    }
    // Two queries fill one list, so users come before shared directories, each part sorted by
    // itself.
    case NodeKind::Group: {
        CDBUser users;
        users.Open(MembersOf(id).SortedBy(Order::Login));
        for (; !users.IsEOF(); users.MoveNext())
            out.push_back({NodeKind::User, users.m_ID.Value(), users.m_Login.Value()});
        CDBPathFind shared;
        shared.Open(SharedDirectoriesOf(id).SortedBy(Order::Name));
        for (; !shared.IsEOF(); shared.MoveNext())
            out.push_back({NodeKind::Directory, shared.m_ID.Value(), shared.m_Name.Value()});
        break;
    }
    case NodeKind::User:
        if (const std::int32_t root = UserRoot(id))
            ReadDirectoryChildren(root, out);
        break;
    case NodeKind::Link:
        // A link whose row is gone or whose target is 0 shows no children and raises no error.
        if (const std::int32_t target = LinkTarget(id))
            ReadDirectoryChildren(target, out);
        break;
    case NodeKind::Directory: ReadDirectoryChildren(id, out); break;
    }
    return out;
}
