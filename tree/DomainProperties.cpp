#include "tree/DomainProperties.h"

#include "db/DbError.h"
#include "db/Domains.h"
#include "db/OperatorCommand.h"
#include "db/Queries.h"
#include "platform/Text.h"

bool CDomainProperties::EditDomainProperties(CDBHome& home, std::optional<std::vector<BlockRule>>* newDomainRules)
{
    DomainSheetValues shown;
    shown.id = home.m_ID;
    shown.name = home.m_Name;
    shown.ip = home.m_IP;
    shown.motd = home.m_MOTD;
    shown.textHeader = home.m_TextHeader;
    shown.textFooter = home.m_TextFooter;
    if (shown.id != 0)
        shown.rules = LoadBlockRules(shown.id);
    std::optional<DomainSheetValues> edited = m_sheets.ShowDomainSheet(shown);
    // The record layer would cut a longer text at the column's size without a word: refuse it
    // and give the operator his text back to shorten.
    while (edited && (Utf8Characters(edited->textHeader) > kTextIndexColumnLimit ||
                      Utf8Characters(edited->textFooter) > kTextIndexColumnLimit)) {
        m_op.Tell("The header and footer for text based indexes may not be longer than 255 characters.",
                  OperatorIcon::Warning);
        shown = *edited;
        edited = m_sheets.ShowDomainSheet(shown);
    }
    if (!edited)
        return false;
    // The rules are the Blocking page's own: its OK writes them whatever the other pages hold.
    if (edited->rulesShown && edited->id != 0)
        SaveBlockRules(edited->id, edited->rules);
    // A new domain's name is always checked: the row is found again by its name.
    const bool isNew = shown.id == 0;
    if (!CheckDomainEdit(m_op, isNew ? std::string() : home.m_Name.Value(), edited->name, edited->ip))
        return false;
    if (isNew && newDomainRules && edited->rulesShown)
        *newDomainRules = edited->rules;
    home.m_Name = edited->name;
    home.m_IP = edited->ip;
    home.m_MOTD = edited->motd;
    home.m_TextHeader = edited->textHeader;
    home.m_TextFooter = edited->textFooter;
    return true;
}

std::string CDomainProperties::EditDomain(std::int32_t domainId)
{
    std::string name;
    RunCommand(m_op, [&] {
        CDBHome home;
        if (!home.OpenById(domainId))
            return;
        name = home.m_Name;
        home.Edit();
        if (!EditDomainProperties(home)) {
            home.CancelUpdate();
            return;
        }
        home.Update();
        name = home.m_Name;
    });
    return name;
}
