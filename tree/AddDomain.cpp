/*
 * Lets the operator fill in a new domain, stores it, and then adds the rows that need its id.
 * RunCommand wraps the whole sequence, and the result is set as its last step, so an early end
 * returns nothing.
 */
#include "tree/AddDomain.h"

#include "db/DbError.h"
#include "db/Domains.h"
#include "db/OperatorCommand.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "tree/DomainProperties.h"

#include <vector>

std::optional<NewDomain> AddDomain(IOperator& op, IPropertySheets& sheets)
{
    std::optional<NewDomain> result;
    RunCommand(op, [&] {
        CDBHome record;
        record.m_Name = "New";
        record.m_IP = "";
        record.m_MOTD = "";
        record.m_TextHeader = "";
        record.m_TextFooter = "";
        std::optional<std::vector<BlockRule>> rules;
        if (!CDomainProperties(op, sheets).EditDomainProperties(record, &rules))
            return;

        // A separate record is written, so the sheet's record is only a carrier for the typed
        // values.
        CDBHome home;
        home.Open();
        home.AddNew();
        home.m_Name = record.m_Name.Value();
        home.m_IP = record.m_IP.Value();
        home.m_MOTD = record.m_MOTD.Value();
        home.m_TextHeader = record.m_TextHeader.Value();
        home.m_TextFooter = record.m_TextFooter.Value();
        home.Update();

        // Reads the row back by its name, because the following steps need the id it was stored
        // under.
        home.Open(DomainNamed(record.m_Name.Value()));
        if (home.IsEOF())
            return;
        NewDomain added{home.m_ID.Value(), home.m_Name.Value()};
        home.Close();

        CreateDomainRecords(added.id);
        // The sheet had no domain to write its rules to; now there is one.
        if (rules)
            SaveBlockRules(added.id, *rules);
        result = added;
    });
    return result;
}
