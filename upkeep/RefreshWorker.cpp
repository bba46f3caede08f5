#include "upkeep/RefreshWorker.h"

#include "db/DbError.h"
#include "platform/Operator.h"
#include "upkeep/RefreshDirectory.h"
#include "upkeep/RefreshState.h"

void StartRefreshWorker(IRefreshStatus& window)
{
    CRefreshState& state = RefreshState();
    state.ClearDirectoriesAdded();
    state.StartWorker(window, [&state] {
        try {
            RefreshDirectory(state.Params().root);
        } catch (const CDBException& e) {
            // Ends the run like a stop; what was written stays written.
            Operator().Tell(e.Message(), OperatorIcon::Error);
        }
    });
}
