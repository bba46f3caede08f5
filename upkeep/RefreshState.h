#pragma once
// The run state of the one refresh a process runs at a time, shared by the window thread and
// the worker under one lock (the refresh lock): the parameters, the status window (forgotten
// once it has closed), the finished, cancelled and directories-added flags, the current owner
// and group of added records, and the in-progress mark of the automatic refresh.

#include "upkeep/RefreshParams.h"
#include "upkeep/RefreshStatus.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CRefreshState {
public:
    CRefreshState() = default;
    ~CRefreshState();  // waits for a worker still finishing
    CRefreshState(const CRefreshState&) = delete;
    CRefreshState& operator=(const CRefreshState&) = delete;

    // Window thread.
    void SetParams(const RefreshParams& params);
    void ClearDirectoriesAdded();
    // Records `window`, clears the cancelled and finished flags and runs `work` on a new worker
    // thread, then closes the window if it is still open. A worker of an earlier, cancelled run
    // is waited for first: it stops at its next look at its (forgotten) window.
    void StartWorker(IRefreshStatus& window, std::function<void()> work);
    // The status window's Cancel handler: forgets the window and marks the run cancelled unless
    // the worker had finished. Harmless when the window is already forgotten.
    void CancelWindow();
    RefreshOutcome Outcome() const;
    // A worker is running (perhaps one whose window has closed).
    bool Busy() const { return m_workerRunning.load(); }
    void WaitForWorker();

    // Worker thread: each look at the window is false once it has closed.
    RefreshParams Params() const;
    bool ShowDirectory(const std::string& path);
    bool ShowItem(const std::string& text);
    bool WindowOpen() const;
    void NoteDirectoryAdded();
    void SetCurrentOwner(std::int32_t owner, std::int32_t group);
    std::int32_t CurrentOwner() const;
    std::int32_t CurrentGroup() const;

    // The automatic refresh's mark (window thread only).
    bool AutoInProgress() const { return m_autoInProgress; }
    void SetAutoInProgress(bool on) { m_autoInProgress = on; }

private:
    bool OpenLocked() const { return m_window && !m_window->HasClosed(); }
    void FinishWorker();

    mutable std::mutex m_lock;  // the refresh lock
    RefreshParams m_params;
    IRefreshStatus* m_window = nullptr;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_directoriesAdded = false;
    std::int32_t m_owner = 0;
    std::int32_t m_group = 0;
    bool m_autoInProgress = false;
    std::atomic<bool> m_workerRunning{false};
    std::thread m_worker;
};

// The process's one run state.
CRefreshState& RefreshState();
