#pragma once
// The tree's "Add Descriptions..." and "Create Index..." commands on a directory node, with
// their options windows behind editors so the commands run without widgets.

#include "upkeep/AddDescriptions.h"
#include "upkeep/BuildIndex.h"

#include <cstdint>
#include <functional>
#include <optional>

class IOperator;

// Show the options and change them; false when the operator cancelled.
using DescriptionOptionsEditor = std::function<bool(DescriptionOptions&)>;
using IndexOptionsEditor = std::function<bool(IndexOptions&)>;

// Asks for the options and runs; true when the file list of the directory should be reloaded.
// With no directory, or no source chosen, tells the operator and does nothing.
bool AddDescriptionsCommand(IOperator& op, std::optional<std::int32_t> directoryId,
                            const DescriptionOptionsEditor& edit);

// The options for an index run; nothing when there is no directory (the operator is told) or
// the operator cancelled.
std::optional<IndexOptions> AskIndexOptions(IOperator& op, std::optional<std::int32_t> directoryId,
                                            const IndexOptionsEditor& edit);

// The index run itself, with the texts of the directory's domain.
void RunBuildIndex(std::int32_t directoryId, const IndexOptions& options);
