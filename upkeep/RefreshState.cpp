/*
 * Keeps the state that the window thread and the refresh worker share, with m_lock around the
 * parameters, the window pointer and the flags of the run's result. StartWorker records the window
 * and launches the thread, the worker's progress goes through to the window while it is open, and
 * either CancelWindow or FinishWorker settles how the run ended.
 */
#include "upkeep/RefreshState.h"

CRefreshState::~CRefreshState()
{
    // A std::thread destroyed while joinable ends the process, so the join comes first.
    WaitForWorker();
}

void CRefreshState::SetParams(const RefreshParams& params)
{
    std::lock_guard hold(m_lock);
    m_params = params;
}

RefreshParams CRefreshState::Params() const
{
    std::lock_guard hold(m_lock);
    return m_params;
}

void CRefreshState::ClearDirectoriesAdded()
{
    std::lock_guard hold(m_lock);
    m_directoriesAdded = false;
}

void CRefreshState::WaitForWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CRefreshState::StartWorker(IRefreshStatus& window, std::function<void()> work)
{
    // Joined before the new window is recorded, or the old worker would find an open window and go
    // on. The lock is not held here, because the old worker needs it to finish.
    WaitForWorker();
    {
        // Here rather than in the worker: a Cancel that comes before the thread runs must
        // find this run's window, not clear flags the worker would then reset.
        std::lock_guard hold(m_lock);
        m_cancelled = false;
        m_finished = false;
        m_window = &window;
    }
    // Set before the thread exists, so that a very short run cannot have its false overwritten.
    m_workerRunning = true;
    m_worker = std::thread([this, work = std::move(work)] {
        work();
        FinishWorker();
        m_workerRunning = false;
    });
}

void CRefreshState::FinishWorker()
{
    std::lock_guard hold(m_lock);
    if (!OpenLocked())
        return;
    // Set before the window is asked to close, so the CancelWindow that follows does not count the
    // run as cancelled.
    m_finished = true;
    m_window->WorkerFinished();
}

void CRefreshState::CancelWindow()
{
    std::lock_guard hold(m_lock);
    if (!m_window)
        return;
    m_window = nullptr;
    if (!m_finished)
        m_cancelled = true;
}

RefreshOutcome CRefreshState::Outcome() const
{
    std::lock_guard hold(m_lock);
    return {m_cancelled, m_directoriesAdded};
}

bool CRefreshState::ShowDirectory(const std::string& path)
{
    std::lock_guard hold(m_lock);
    if (!OpenLocked())
        return false;
    m_window->ShowDirectory(path);
    return true;
}

bool CRefreshState::ShowItem(const std::string& text)
{
    std::lock_guard hold(m_lock);
    if (!OpenLocked())
        return false;
    m_window->ShowItem(text);
    return true;
}

bool CRefreshState::WindowOpen() const
{
    std::lock_guard hold(m_lock);
    return OpenLocked();
}

void CRefreshState::NoteDirectoryAdded()
{
    std::lock_guard hold(m_lock);
    m_directoriesAdded = true;
}

void CRefreshState::SetCurrentOwner(std::int32_t owner, std::int32_t group)
{
    std::lock_guard hold(m_lock);
    m_owner = owner;
    m_group = group;
}

std::int32_t CRefreshState::CurrentOwner() const
{
    std::lock_guard hold(m_lock);
    return m_owner;
}

std::int32_t CRefreshState::CurrentGroup() const
{
    std::lock_guard hold(m_lock);
    return m_group;
}

CRefreshState& RefreshState()
{
    static CRefreshState state;
    return state;
}
