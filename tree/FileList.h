#pragma once
// The file list of the directory window without its widget: the rows of the directory shown,
// their order, and the commands on the selected rows (property sheets, deletion, and the bulk
// changes of owner, group and permission bits). The widget shows Rows() in their order and
// names the selected rows by their index there.
//
// A database error ends the command, is told to the operator, and rows already changed stay
// changed.

#include "platform/Operator.h"
#include "tree/DeletionPrompts.h"
#include "tree/FileListChoices.h"
#include "tree/FileListRows.h"
#include "tree/PropertySheets.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDBException;
class CDBFile;

class CFileList {
public:
    CFileList(IOperator& op, IPropertySheets& sheets, IDeletionPrompts& prompts, IFileListChoices& choices)
        : m_op(op), m_sheets(sheets), m_prompts(prompts), m_choices(choices)
    {}

    // Reads the file entries (not subdirectories) of the directory, 0 for none, and sorts them.
    void ShowDirectory(std::int32_t directoryId);
    std::int32_t DirectoryId() const { return m_directoryId; }
    const std::vector<CDirListItem>& Rows() const { return m_rows; }

    const CFileListOrder& Order() const { return m_order; }
    // A sort command by its key, "&Reverse", and a click on a column heading.
    void SortBy(int key);
    void ToggleReverse();
    void HeadingClicked(int column);

    // `selected` are row indexes. Properties stops at the first sheet that does not save, then
    // reloads; Delete removes the deleted rows without a reload.
    void Properties(const std::vector<int>& selected);
    void Delete(const std::vector<int>& selected);
    void SetUser(const std::vector<int>& selected);
    void SetGroup(const std::vector<int>& selected);
    void SetSecurity(const std::vector<int>& selected);

    // Routes a command number (FileListCommandIds.h); false when it is not the list's.
    bool OnCommand(int id, const std::vector<int>& selected);
    // Whether a sort command's menu item is checked.
    bool IsChecked(int id) const;

private:
    std::vector<std::int32_t> SelectedIds(const std::vector<int>& selected) const;
    void ApplyToSelected(const std::vector<int>& selected, const std::function<void(CDBFile&)>& change);
    std::int32_t ShownDomain() const;
    void Failed(const CDBException& e);

    IOperator& m_op;
    IPropertySheets& m_sheets;
    IDeletionPrompts& m_prompts;
    IFileListChoices& m_choices;
    std::int32_t m_directoryId = 0;
    std::vector<CDirListItem> m_rows;
    CFileListOrder m_order;
};
