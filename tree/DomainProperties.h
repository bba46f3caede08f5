#pragma once
// The domain property sheet on a Home record in memory (a domain being added, or a row open
// for editing) with the name rules, and on a stored domain.

#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tree/PropertySheets.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What Home.[Text Header] and Home.[Text Footer] hold; the page takes up to 512 characters.
constexpr std::size_t kTextIndexColumnLimit = 255;

class CDomainProperties {
public:
    CDomainProperties(IOperator& op, IPropertySheets& sheets) : m_op(op), m_sheets(sheets) {}

    // True when confirmed and allowed; the record then holds the edited fields. Confirming
    // rewrites the domain's admission rules when the Blocking page was opened. A record with
    // no ID yet (a domain being added) has no rules to rewrite: they go to `newDomainRules`,
    // for the caller to save once the row exists, and its name is checked even when it is
    // left as it was. Throws CDBException.
    bool EditDomainProperties(CDBHome& home, std::optional<std::vector<BlockRule>>* newDomainRules = nullptr);

    // The domain's name after editing: the old one when nothing was saved. A database error is
    // told to the operator and nothing more is saved.
    std::string EditDomain(std::int32_t domainId);

private:
    IOperator& m_op;
    IPropertySheets& m_sheets;
};
