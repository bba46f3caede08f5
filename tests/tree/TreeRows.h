#pragma once
// What the directory window's tests compare: a node and its children as the view is given
// them, and Files rows column by column.
#include "db/Dialect.h"
#include "db/TableRecords.h"
#include "tree/DirTreeImages.h"
#include "tree/DirTreeModel.h"

#include <QIcon>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline char KindLetter(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Domain: return 'd';
    case NodeKind::Group: return 'g';
    case NodeKind::User: return 'u';
    case NodeKind::Directory: return 'f';
    case NodeKind::Link: return 'l';
    }
    return '?';
}

// The strip position of the image the model gives the node; -1 when it is none of them.
inline int ImageOf(CDirTreeModel& model, const QModelIndex& index)
{
    const QIcon icon = model.data(index, Qt::DecorationRole).value<QIcon>();
    for (int i = 0; i < kDirTreeImageCount; ++i)
        if (model.Image(i).cacheKey() == icon.cacheKey())
            return i;
    return -1;
}

// "label:kind:image:button:count", as the view is given it.
inline std::string Describe(CDirTreeModel& model, const CDirTreeNode& node)
{
    const QModelIndex at = model.IndexOf(&node);
    std::ostringstream out;
    out << model.data(at).toString().toStdString() << ':' << KindLetter(node.kind) << ':' << ImageOf(model, at) << ':'
        << (model.hasChildren(at) ? '+' : '-') << ':' << node.childCount;
    return out.str();
}

// The node and its children, "|" between them.
inline std::string Level(CDirTreeModel& model, const CDirTreeNode& node)
{
    std::string text = Describe(model, node);
    for (const auto& child : node.children)
        text += "|" + Describe(model, *child);
    return text;
}

inline long FileRowCount()
{
    CDBFile files;
    files.m_strFilter = "id>0";
    files.Open();
    return files.GetRecordCount();
}

// The ID of the entry of that name below `parent`; 0 when there is none.
inline std::int32_t RowIdByName(std::int32_t parent, const std::string& name)
{
    CDBFile file;
    file.m_strFilter = SqlFormat("parent=%d and name='%s'", parent, SqlEscape(name).c_str());
    file.Open();
    return file.IsEOF() ? 0 : file.m_ID.Value();
}

// Every column of a Files row as text: numbers, 0 and 1 for booleans, seconds for dates, "<null>".
inline std::map<std::string, std::string> Columns(std::int32_t id)
{
    std::map<std::string, std::string> out;
    CDBFile file;
    if (!file.OpenById(id))
        return out;
    for (const CRecordColumn& column : CDBFile::TheLayout().columns) {
        const DbValue v = column.field(file).Store(column.column->kind);
        const bool text = column.column->kind == ColumnKind::Text || column.column->kind == ColumnKind::Memo;
        out[column.reference] = v.null ? "<null>" : text ? v.text : std::to_string(v.integer);
    }
    return out;
}

// The columns of `id` whose values differ from those of `from`, with the values of `id`; ID left out.
inline std::map<std::string, std::string> ColumnsThatDiffer(std::int32_t from, std::int32_t id)
{
    const std::map<std::string, std::string> a = Columns(from), b = Columns(id);
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : b)
        if (name != "ID" && a.at(name) != value)
            out[name] = value;
    return out;
}

// Every entry reachable from `root` by the Parent column, one "name|parent|link|path" line
// each, in ID order level by level.
inline std::vector<std::string> SubtreeRows(std::int32_t root)
{
    std::vector<std::string> out;
    std::vector<std::int32_t> level{root};
    while (!level.empty()) {
        std::vector<std::int32_t> next;
        for (const std::int32_t parent : level) {
            CDBFile files;
            files.m_strFilter = SqlFormat("parent=%d", parent);
            files.m_strSort = "id";
            files.Open();
            for (; !files.IsEOF(); files.MoveNext()) {
                out.push_back(files.m_Name.Value() + "|" + std::to_string(files.m_Parent.Value()) + "|" +
                              std::to_string(files.m_Link.Value()) + "|" + files.m_Path.Value());
                next.push_back(files.m_ID.Value());
            }
        }
        level = std::move(next);
    }
    return out;
}
