#include "upkeep/BuildIndex.h"

#include "db/Lookups.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "platform/LocalTime.h"
#include "upkeep/FormattedWrite.h"

#include <set>
#include <vector>

namespace {

std::string Format(const char* format, std::int64_t when)
{
    return FormatLocalTime(format, when);
}

void BuildIndexOnce(std::int32_t id, const IndexOptions& o, const DomainTexts& texts, std::int64_t now,
                    std::set<std::int32_t>& seen)
{
    if (!seen.insert(id).second)
        return;  // a damaged tree whose parents run in a circle
    std::string prefix, title;
    {
        CDBFile dir;
        if (!dir.OpenById(id) || dir.m_Path.Value().empty())
            return;  // a link has no Path of its own
        prefix = dir.m_Path.Value();
        title = dir.m_Title.Value();
    }
    if (prefix.back() != '/')
        prefix += '/';

    CDBFile r;
    r.Open(ChildrenOf(id).SortedBy(Order::DirectoriesFirst));
    {
        CWriteFile file = CWriteFile::Create(prefix + "index.txt");
        WriteFormatted(file, "**\r\n");
        WriteFormatted(file, "**     Index of: %s\r\n", title.c_str());
        WriteFormatted(file, "**     Found in: %s\r\n", GetEntryPath(id).c_str());
        WriteFormatted(file, "** Last updated: %s\r\n", IndexTimestamp(now).c_str());
        WriteFormatted(file, "**\r\n");
        WriteFormatted(file, "%s", texts.header.c_str());
        WriteFormatted(file, "**\r\n");
        WriteFormatted(file, "** Filename        Date   Description\r\n");
        WriteFormatted(file, "*************************************************************\r\n");
        for (; !r.IsEOF(); r.MoveNext()) {
            if (o.skipBlank && r.m_Title.Value().empty())
                continue;
            WriteFormatted(file, "%-18s %6s %s\r\n", r.m_Name.Value().c_str(),
                           Format("%y%m%d", r.m_Modified.Value()).c_str(), r.m_Title.Value().c_str());
        }
        WriteFormatted(file, "%s", texts.footer.c_str());
        WriteFormatted(file, "**\r\n");
    }

    if (!o.includeSubdirectories)
        return;
    std::vector<std::int32_t> subdirectories;
    for (r.Requery(); !r.IsEOF(); r.MoveNext())
        if (r.m_Directory.Value())
            subdirectories.push_back(r.m_ID.Value());
    for (std::int32_t sub : subdirectories)
        BuildIndexOnce(sub, o, texts, now, seen);
}

}  // namespace

std::string IndexTimestamp(std::int64_t when)
{
    // The long date in the C locale's words: weekday, month, day, year.
    return Format("%A, %B %d, %Y %X %Z", when);
}

void BuildIndex(std::int32_t directoryId, const IndexOptions& options, const DomainTexts& texts, std::int64_t now)
{
    std::set<std::int32_t> seen;
    BuildIndexOnce(directoryId, options, texts, now, seen);
}
