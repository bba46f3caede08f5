#include "db/Listing.h"

#include "db/BlockFetch.h"
#include "db/Database.h"
#include "db/QueryRecords.h"
#include "db/StorableText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockRows = 256;
// A name's 255 characters take at most 1020 bytes; a login or group name longer than 255
// bytes is read whole the slow way.
constexpr std::size_t kNameWidth = 1024, kLoginWidth = 256, kDateWidth = 32;

// A long line's flags come as one number, each a bit: the driver hands over one value for eleven.
// Bit 0 Directory, bit 1 a Link, bits 2 to 10 the permission bits in their order.
const char* const kFlagColumns[] = {"Directory",    "Link",        "User Read",    "User Write",
                                    "User Execute", "Group Read",  "Group Write",  "Group Execute",
                                    "Other Read",   "Other Write", "Other Execute"};
const char* const kTextColumns[] = {"Login", "Groups.Name", "Size", "Modified", "Files.Name"};
// A machine listing's flags also say whether the viewer owns the row (bit 11) and shares its group
// (bit 12), and carry the row's ID above them: every value the driver hands over costs, so these
// ride on the one number.
constexpr unsigned kViewerOwns = 1u << 11, kViewerGroup = 1u << 12;
constexpr int kIdShift = 13;
// Columns of the block: Long and Machine read the flags and the texts, Names only the name (as its
// column 0).
constexpr std::size_t kFlags = 0, kLogin = 1, kGroup = 2, kSize = 3, kModified = 4, kName = 5;

const char* const kSort = "files.name";

std::string Filter(std::int32_t parentId, std::optional<std::int32_t> sharedGroup)
{
    return sharedGroup ? SqlFormat("parent=%d or (parent=0 and size<0 and groupid=%d)", parentId, *sharedGroup)
                       : SqlFormat("parent=%d", parentId);
}

// A text as the record layer keeps it: cut to the column's characters. False when the bound
// buffer cut it first, at a place the record layer would not have.
bool Kept(const CBlockFetch& block, std::size_t column, std::size_t row, std::string_view& out)
{
    out = block.Text(column, row);
    const std::size_t kept = KeptLength(out, kTextCharacters);
    if (block.Cut(column, row) && kept == out.size())
        return false;
    out = out.substr(0, kept);
    return true;
}

// False when a value did not fit its bound column; the sink then holds a part of the rows.
bool ReadInBlocks(CDatabase& db, const std::string& filter, ListingColumns columns, IListingSink& sink,
                  ListingViewer viewer)
{
    const CatalogueSource& source = *CDBDirectory::TheLayout().source;
    const CDialect& dialect = db.dialect();
    const bool machine = columns == ListingColumns::Machine;
    const bool longForm = columns == ListingColumns::Long || machine;
    std::string shape;
    std::vector<SqlParam> values;
    std::string sql;
    auto build = [&] {
        auto column = [&](const char* name) { return dialect.QuoteName(ResolveColumn(source, name).physical); };
        std::string text = "SELECT ";
        if (longForm) {
            // CASE WHEN takes a boolean on PostgreSQL and a 0 or 1 on SQLite alike; NULL is false,
            // as the record layer reads it.
            for (std::size_t i = 0; i < std::size(kFlagColumns); ++i) {
                text += i ? " + " : "";
                text += "CASE WHEN " + column(kFlagColumns[i]) + (i == 1 ? " <> 0" : "") + " THEN " +
                        std::to_string(1u << i) + " ELSE 0 END";
            }
            if (machine) {
                // The viewer's ids are parameters: one statement serves every session.
                text += " + CASE WHEN " + column("UserID") + " = ? THEN " + std::to_string(kViewerOwns) +
                        " ELSE 0 END + CASE WHEN " + column("GroupID") + " = ? THEN " + std::to_string(kViewerGroup) +
                        " ELSE 0 END + CAST(" + column("ID") + " AS BIGINT) * " + std::to_string(1u << kIdShift);
            }
            for (const char* name : kTextColumns)
                text += std::string(", ") + column(name);
        } else {
            text += column("Files.Name");
        }
        TranslatedSql where = dialect.Filter(source, filter, true);
        if (shape.empty())
            values = std::move(where.params);
        return text + " FROM " + dialect.QuoteName(source.name) + " WHERE " + where.sql + " ORDER BY " +
               dialect.Sort(source, kSort);
    };
    if (ShapeOf(filter, shape, values)) {
        sql = db.Translation(std::string("L") + (machine ? 'M' : longForm ? 'L' : 'N') + '\x1f' + shape, build);
    } else {
        shape.clear();
        values.clear();
        sql = build();
    }
    std::vector<DbValue> params;
    if (machine)  // the select list's placeholders come first
        for (const std::int32_t id : {viewer.userId, viewer.groupId})
            params.push_back(DbValue::FromParam(SqlParam{SqlParam::Kind::Integer, id, 0, {}}));
    for (const SqlParam& p : values)
        params.push_back(DbValue::FromParam(p));

    std::vector<CBlockFetch::Column> bound;
    if (longForm)
        bound = {{false, 0}, {true, kLoginWidth}, {true, kLoginWidth}, {false, 0}, {true, kDateWidth}};
    bound.push_back({true, kNameWidth});
    const std::size_t name = longForm ? kName : 0;

    return db.Retrying([&](CConnection& connection) {
        sink.Restart();
        CStatement& statement = connection.Prepared(sql);
        statement.Execute(params);
        CBlockFetch block(statement, bound, kBlockRows);
        ListingRow row;
        while (const std::size_t n = block.Next()) {
            for (std::size_t r = 0; r < n; ++r) {
                if (!Kept(block, name, r, row.name))
                    return false;
                if (longForm) {
                    const std::int64_t flags = block.Integer(kFlags, r);
                    row.directory = flags & 1;
                    row.link = flags & 2;
                    for (std::size_t b = 0; b < 9; ++b)
                        row.bits[b] = flags & (4 << b);
                    if (!Kept(block, kLogin, r, row.owner) || !Kept(block, kGroup, r, row.group))
                        return false;
                    row.size = block.Integer(kSize, r);
                    row.modified = block.IsNull(kModified, r) ? 0 : ParseDbTime(block.Text(kModified, r));
                }
                if (machine) {
                    const std::int64_t flags = block.Integer(kFlags, r);
                    row.id = static_cast<std::int32_t>(flags >> kIdShift);
                    row.viewerOwns = flags & kViewerOwns;
                    row.viewerGroup = flags & kViewerGroup;
                }
                sink.Row(row);
            }
        }
        return true;
    });
}

}  // namespace

void ReadDirectoryListing(std::int32_t parentId, std::optional<std::int32_t> sharedGroup, ListingColumns columns,
                          IListingSink& sink, ListingViewer viewer)
{
    CDatabase& db = Database();
    const std::string filter = Filter(parentId, sharedGroup);
    if (ReadInBlocks(db, filter, columns, sink, viewer))
        return;
    sink.Restart();
    CDBDirectory rows;
    rows.m_strFilter = filter;
    rows.m_strSort = kSort;
    rows.Open();
    for (; !rows.IsEOF(); rows.MoveNext()) {
        ListingRow row;
        row.directory = rows.m_Directory.Value();
        row.link = rows.m_Link.Value() != 0;
        const bool bits[9] = {rows.m_UserRead.Value(),  rows.m_UserWrite.Value(),  rows.m_UserExecute.Value(),
                              rows.m_GroupRead.Value(), rows.m_GroupWrite.Value(), rows.m_GroupExecute.Value(),
                              rows.m_OtherRead.Value(), rows.m_OtherWrite.Value(), rows.m_OtherExecute.Value()};
        std::copy(std::begin(bits), std::end(bits), row.bits);
        row.owner = rows.m_Login.Value();
        row.group = rows.m_GroupsName.Value();
        row.size = rows.m_Size.Value();
        row.modified = rows.m_Modified.Value();
        row.name = rows.m_FilesName.Value();
        row.id = rows.m_ID.Value();
        row.viewerOwns = rows.m_UserID.Value() == viewer.userId;
        row.viewerGroup = rows.m_GroupID.Value() == viewer.groupId;
        sink.Row(row);
    }
}
