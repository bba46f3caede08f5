#pragma once
// What the file list's bulk changes ask the operator: an owner, a group, or which permission
// bits to set. The list talks to the operator through this, IOperator, IPropertySheets and
// IDeletionPrompts only, so it runs and is tested without widgets.

#include <array>
#include <cstdint>
#include <optional>

// "Security Settings": nine three-state boxes in the order user, group, other, each read,
// write, execute; nothing for a grey box (the bit stays as it is).
using SecurityChange = std::array<std::optional<bool>, 9>;

class IFileListChoices {
public:
    virtual ~IFileListChoices() = default;
    // A user or group of the domain, or 0 when the operator chose none.
    virtual std::int32_t ChooseUser(std::int32_t domainId) = 0;
    virtual std::int32_t ChooseGroup(std::int32_t domainId) = 0;
    // The boxes on OK, nothing on Cancel.
    virtual std::optional<SecurityChange> ChooseSecurity() = 0;
};
