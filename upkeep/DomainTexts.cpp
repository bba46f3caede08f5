/*
 * Follows the directory record to its domain record and copies the two texts, leaving them empty
 * if either lookup finds nothing.
 */
#include "upkeep/DomainTexts.h"

#include "db/Queries.h"
#include "db/TableRecords.h"

DomainTexts GetDomainTexts(std::int32_t directoryId)
{
    DomainTexts texts;
    CDBFile dir;
    if (!dir.OpenById(directoryId))
        return texts;
    CDBHome home;
    home.OpenById(dir.m_Domain.Value());
    if (!home.IsEOF()) {
        texts.header = home.m_TextHeader.Value();
        texts.footer = home.m_TextFooter.Value();
    }
    return texts;
}
