#pragma once
// Add Domain: the domain sheet on an empty record named "New", the Home row, the domain's
// reserved records, and the rules typed on its Blocking page.

#include "platform/Operator.h"
#include "tree/PropertySheets.h"

#include <cstdint>
#include <optional>
#include <string>

struct NewDomain {
    std::int32_t id = 0;
    std::string name;
};

// The domain added; nothing when the operator cancelled, the sheet refused, or a database
// error (told to the operator) ended it. Rows already written stay written.
std::optional<NewDomain> AddDomain(IOperator& op, IPropertySheets& sheets);
