/*
 * Runs each property sheet modally as a local object and returns its values on OK, or nullopt when
 * it closes in another way.
 */
#include "tree/QtPropertySheets.h"

#include "tree/DomainSheet.h"
#include "tree/FileProp.h"

std::optional<EntrySheetValues> CQtPropertySheets::ShowEntrySheet(const EntrySheetValues& values)
{
    CFileProp sheet(values, m_parent);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.Values();
}

std::optional<DomainSheetValues> CQtPropertySheets::ShowDomainSheet(const DomainSheetValues& values)
{
    CDomainSheet sheet(values, m_parent);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.Values();
}
