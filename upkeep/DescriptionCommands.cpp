#include "upkeep/DescriptionCommands.h"

#include "platform/Operator.h"

namespace {

bool HaveDirectory(IOperator& op, const std::optional<std::int32_t>& directoryId)
{
    if (directoryId)
        return true;
    op.Tell("Please select a directory.", OperatorIcon::Information);
    return false;
}

}  // namespace

bool AddDescriptionsCommand(IOperator& op, std::optional<std::int32_t> directoryId,
                            const DescriptionOptionsEditor& edit)
{
    if (!HaveDirectory(op, directoryId))
        return false;
    DescriptionOptions o;
    if (!edit(o))
        return false;
    if (!o.AnySource()) {
        op.Tell("You need to select something to search.", OperatorIcon::Information);
        return false;
    }
    AddDescriptions(*directoryId, o);
    return o.useDescriptIon || o.firstLineAsTitle;
}

std::optional<IndexOptions> AskIndexOptions(IOperator& op, std::optional<std::int32_t> directoryId,
                                            const IndexOptionsEditor& edit)
{
    if (!HaveDirectory(op, directoryId))
        return std::nullopt;
    IndexOptions o;
    if (!edit(o))
        return std::nullopt;
    return o;
}

void RunBuildIndex(std::int32_t directoryId, const IndexOptions& options)
{
    BuildIndex(directoryId, options, GetDomainTexts(directoryId));
}
