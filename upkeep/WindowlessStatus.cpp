#include "upkeep/WindowlessStatus.h"

#include "upkeep/RefreshState.h"
#include "upkeep/RefreshWorker.h"

void CWindowlessStatus::WorkerFinished()
{
    Quit();
}

void CWindowlessStatus::Close()
{
    m_closing = true;
    Quit();
}

void CWindowlessStatus::Quit()
{
    m_done = true;
    // Delivered once the loop runs, should it not run yet.
    QMetaObject::invokeMethod(
        &m_loop, [this] { m_loop.quit(); }, Qt::QueuedConnection);
}

RefreshOutcome CWindowlessStatus::Run(const RefreshParams& params)
{
    CRefreshState& state = RefreshState();
    state.SetParams(params);
    m_closing = false;
    m_done = false;
    StartRefreshWorker(*this);
    // Ends when the worker has finished or Close was called; an application quit that ends the
    // loop sooner does not end the run under a running worker.
    while (!m_done)
        m_loop.exec();
    state.CancelWindow();
    return state.Outcome();
}

RefreshOutcome RunRefreshWithoutWindow(const RefreshParams& params)
{
    CWindowlessStatus status;
    return status.Run(params);
}
