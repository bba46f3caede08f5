#include "accounts/GroupPickerAdapter.h"

#include "db/Dialect.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"

#include <string>
#include <vector>

std::int32_t PickGroupByName(std::int32_t domainId)
{
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    CDBGroup groups;
    groups.m_strFilter = SqlFormat("domain=%d", domainId);
    groups.Open();
    for (; !groups.IsEOF(); groups.MoveNext()) {
        ids.push_back(groups.m_ID.Value());
        names.push_back(groups.m_Name.Value());
    }
    const int chosen = Operator().Pick("Select Group", names, names.empty() ? -1 : 0);
    return chosen >= 0 && chosen < static_cast<int>(ids.size()) ? ids[chosen] : 0;
}
