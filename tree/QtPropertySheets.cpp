#include "tree/QtPropertySheets.h"

#include "tree/DomainSheet.h"
#include "tree/FileProp.h"

std::optional<EntrySheetValues> CQtPropertySheets::ShowEntrySheet(const EntrySheetValues& values)
{
    CFileProp sheet(m_op, values, m_parent);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.Values();
}

std::optional<DomainSheetValues> CQtPropertySheets::ShowDomainSheet(const DomainSheetValues& values)
{
    CDomainSheet sheet(m_op, values, m_parent);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.Values();
}
