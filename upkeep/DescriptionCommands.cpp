/*
 * Runs the two tree commands without widgets: each checks for a directory first, then hands a
 * default-filled options struct to the caller's editor and stops when that returns false. Adding
 * descriptions asks and runs in one call, while the index command is split into asking and
 * running.
 */
#include "upkeep/DescriptionCommands.h"

#include "platform/Operator.h"

namespace {

bool HaveDirectory(const std::optional<std::int32_t>& directoryId)
{
    if (directoryId)
        return true;
    Operator().Tell("Please select a directory.", OperatorIcon::Information);
    return false;
}

}  // namespace

bool AddDescriptionsCommand(std::optional<std::int32_t> directoryId, const DescriptionOptionsEditor& edit)
{
    if (!HaveDirectory(directoryId))
        return false;
    DescriptionOptions o;
    if (!edit(o))
        return false;
    if (!o.AnySource()) {
        Operator().Tell("You need to select something to search.", OperatorIcon::Information);
        return false;
    }
    AddDescriptions(*directoryId, o);
    // A run with only the .TXT or .DOC source returns false, so the file list is not reloaded.
    return o.useDescriptIon || o.firstLineAsTitle;
}

std::optional<IndexOptions> AskIndexOptions(std::optional<std::int32_t> directoryId, const IndexOptionsEditor& edit)
{
    if (!HaveDirectory(directoryId))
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
