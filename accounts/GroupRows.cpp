#include "accounts/GroupRows.h"

#include "db/QueryRecords.h"

#include <algorithm>
#include <optional>

namespace {

// Every group, or the one with this ID.
std::vector<GroupRow> Read(std::optional<std::int32_t> groupId)
{
    std::vector<GroupRow> out;
    CDBGroupQuery query;
    if (groupId)
        query.OpenById(*groupId);
    else
        query.Open(CQuery());
    for (; !query.IsEOF(); query.MoveNext())
        out.push_back(
            {query.m_GroupsID.Value(), query.m_GroupsName.Value(), query.m_HomeName.Value(), query.m_Comment.Value()});
    return out;
}

const std::string& Text(const GroupRow& r, int column)
{
    switch (column) {
    case GroupColDomain: return r.domain;
    case GroupColComment: return r.comment;
    default: return r.name;
    }
}

}  // namespace

std::vector<GroupRow> LoadGroupRows()
{
    return Read(std::nullopt);
}

std::vector<GroupRow> LoadGroupRow(std::int32_t groupId)
{
    return Read(groupId);
}

void SortGroupRows(std::vector<GroupRow>& rows, const CListSort& sort)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const GroupRow& a, const GroupRow& b) {
        const int c = CompareNoCase(Text(a, sort.Column()), Text(b, sort.Column()));
        return sort.Ascending() ? c < 0 : c > 0;
    });
}
