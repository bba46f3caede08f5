#include "upkeep/AddDescriptions.h"

#include "db/Queries.h"
#include "db/TableRecords.h"
#include "upkeep/DescriptionSources.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

bool ReadWhole(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ReadFirstBytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(kDescriptionBytes);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than kDescriptionBytes leaves just the bytes it has, and an empty one still
    // counts as opened.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

void Store(CDBFile& r, DbText CDBFile::*field, const std::string& value)
{
    r.Edit();
    r.*field = value;
    r.Update();
}

// The long description from "<base>.txt", else "<base>.doc"; false when neither gave one.
bool LongDescription(const std::string& prefix, const std::string& name, const DescriptionOptions& o,
                     std::string& description)
{
    const std::string base = prefix + DescriptionBaseName(name);
    std::string bytes;
    const bool opened =
        (o.useTxt && ReadFirstBytes(base + ".txt", bytes)) || (o.useDoc && ReadFirstBytes(base + ".doc", bytes));
    if (!opened)
        return false;
    description = DescriptionFromBytes(bytes);
    return !description.empty();
}

void Describe(CDBFile& r, const std::string& prefix, const std::string* descriptIon, const DescriptionOptions& o)
{
    const std::string name = r.m_Name.Value();
    if (!IsPlainEntryName(name))
        return;  // the name could point outside the directory
    std::string text;
    if ((!o.updateOnlyBlank || r.m_Description.Value().empty()) && (o.useTxt || o.useDoc) &&
        LongDescription(prefix, name, o, text))
        Store(r, &CDBFile::m_Description, text);
    // Stands before both title sources, so with updateOnlyBlank an existing title is kept; the
    // description has been dealt with by then.
    if (o.updateOnlyBlank && !r.m_Title.Value().empty())
        return;
    // Null when descript.ion was not asked for or could not be opened.
    if (descriptIon) {
        text = TitleFromDescriptIon(*descriptIon, name);
        if (!text.empty())
            Store(r, &CDBFile::m_Title, text);
    }
    // Comes last, so it replaces a title just taken from descript.ion, and it can use a
    // description stored a moment ago.
    if (o.firstLineAsTitle && !r.m_Description.Value().empty())
        Store(r, &CDBFile::m_Title, FirstLine(r.m_Description.Value()));
}

// `seen` keeps a damaged tree whose parents run in a circle from recursing without end.
void AddDescriptionsOnce(std::int32_t id, const DescriptionOptions& o, std::set<std::int32_t>& seen)
{
    if (!seen.insert(id).second)
        return;
    std::string prefix;
    {
        CDBFile dir;
        if (!dir.OpenById(id) || dir.m_Path.Value().empty())
            return;  // a link has no Path of its own
        prefix = dir.m_Path.Value();
    }
    if (prefix.back() != '/')
        prefix += '/';

    std::string descriptIon;
    const bool haveDescriptIon = o.useDescriptIon && ReadWhole(prefix + "descript.ion", descriptIon);

    CDBFile r;
    r.Open(ChildrenOf(id));
    for (; !r.IsEOF(); r.MoveNext())
        Describe(r, prefix, haveDescriptIon ? &descriptIon : nullptr, o);

    if (!o.includeSubdirectories)
        return;
    std::vector<std::int32_t> subdirectories;
    for (r.Requery(); !r.IsEOF(); r.MoveNext())
        if (r.m_Directory.Value())
            subdirectories.push_back(r.m_ID.Value());
    for (std::int32_t sub : subdirectories)
        AddDescriptionsOnce(sub, o, seen);
}

}  // namespace

void AddDescriptions(std::int32_t directoryId, const DescriptionOptions& options)
{
    std::set<std::int32_t> seen;
    AddDescriptionsOnce(directoryId, options, seen);
}
