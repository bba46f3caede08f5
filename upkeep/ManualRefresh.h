#pragma once
// The tree's Refresh command on a directory: the options, the owner of what is added, the run.

#include "upkeep/RefreshOwner.h"
#include "upkeep/RefreshWorker.h"

#include <cstdint>
#include <functional>
#include <optional>

// The options window "Refresh Directory", with its defaults.
struct RefreshOptions {
    bool includeSubdirectories = true;
    bool purge = true;
    bool addNew = true;
    bool includeSystem = false;
    bool includeHidden = false;
    NewOwnership ownership = NewOwnership::DirectoryOwner;
    bool userRead = true, userWrite = true, userExecute = true;
    bool groupRead = true, groupWrite = true, groupExecute = true;
    bool otherRead = true, otherWrite = false, otherExecute = true;
};

// Shows the options and changes them; false when the operator cancelled.
using RefreshOptionsEditor = std::function<bool(RefreshOptions&)>;

// The run's parameters from the options (owner, group, root and domain left 0).
RefreshParams ParamsFromOptions(const RefreshOptions& options);

// Nothing when the operator cancelled the options or the directory record is gone.
// Database errors are the caller's to show.
std::optional<RefreshOutcome> ManualRefresh(std::int32_t directoryId, const RefreshOptionsEditor& edit,
                                            const RefreshRunner& run);
