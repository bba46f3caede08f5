#include "tree/DirTreeReads.h"

#include "db/BlockFetch.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Queries.h"
#include "db/SchemaCatalogue.h"
#include "db/StorableText.h"
#include "db/TableRecords.h"

namespace {

constexpr std::size_t kBlockRows = 256;
// A name's 255 characters take at most 1020 bytes, so a longer name cut by its column still
// holds all the name keeps; only bytes that are not UTF-8 can leave too few for that.
constexpr std::size_t kNameWidth = 1024;

// The domains' IDs and names in ID order, a block at a time into bound columns: opening the
// window reads these two columns of Home and nothing else. False when a cut name did not hold
// the 255 characters the record layer keeps; `out` then holds a part of the rows.
bool ReadDomainsInBlocks(std::vector<NodeRow>& out)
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
                out.push_back({NodeKind::Domain, static_cast<std::int32_t>(block.Integer(0, r)),
                               std::string(name.substr(0, kept))});
            }
        }
        return true;
    });
}

// The subdirectories and links of a directory, in ID order on every engine.
void ReadDirectoryChildren(std::int32_t directoryId, std::vector<NodeRow>& out)
{
    CDBPathFind files;
    files.Open(SubdirectoriesOf(directoryId).SortedBy(Order::Id));
    out.reserve(out.size() + static_cast<std::size_t>(files.GetRecordCount()));
    for (; !files.IsEOF(); files.MoveNext())
        out.push_back({files.m_Link.Value() != 0 ? NodeKind::Link : NodeKind::Directory, files.m_ID.Value(),
                       files.m_Name.Value()});
}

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
    if (ReadDomainsInBlocks(out))
        return out;
    out.clear();
    CDBHome home;
    home.Open(CQuery().SortedBy(Order::Id));
    out.reserve(static_cast<std::size_t>(home.GetRecordCount()));
    for (; !home.IsEOF(); home.MoveNext())
        out.push_back({NodeKind::Domain, home.m_ID.Value(), home.m_Name.Value()});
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
        if (const std::int32_t target = LinkTarget(id))
            ReadDirectoryChildren(target, out);
        break;
    case NodeKind::Directory:
        ReadDirectoryChildren(id, out);
        break;
    }
    return out;
}
