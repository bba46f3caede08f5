/*
 * Goes from the directory record to its domain record and copies that record's two texts, leaving
 * both empty when either record is missing.
 */
#include "upkeep/DomainTexts.h"

#include "db/Dialect.h"
#include "db/TableRecords.h"

DomainTexts GetDomainTexts(std::int32_t directoryId)
{
    DomainTexts texts;
    CDBFile dir;
    if (!dir.OpenById(directoryId))
        return texts;
    CDBHome home;
    home.m_strFilter = SqlFormat("ID=%d", dir.m_Domain.Value());
    home.Open();
    if (!home.IsEOF()) {
        texts.header = home.m_TextHeader.Value();
        texts.footer = home.m_TextFooter.Value();
    }
    return texts;
}
