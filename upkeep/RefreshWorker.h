#pragma once
// What a status window does when it opens: clear the directories-added flag and start the
// worker, which refreshes the run's root directory and then closes the window if it is still
// open. The parameters are set in the run state beforehand.

#include "upkeep/RefreshParams.h"
#include "upkeep/RefreshStatus.h"

#include <functional>

void StartRefreshWorker(IRefreshStatus& window);

// Runs a refresh: sets the parameters, lets the caller's status window open and close, and
// returns what the run state says then.
using RefreshRunner = std::function<RefreshOutcome(const RefreshParams&)>;
