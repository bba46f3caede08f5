#pragma once
// The status window as the refresh worker sees it. The worker calls these from its own thread
// while it holds the refresh lock, so none of them may wait for the window thread.

#include <string>

class IRefreshStatus {
public:
    virtual ~IRefreshStatus() = default;
    // First line: the directory in hand; clears the second.
    virtual void ShowDirectory(const std::string& path) = 0;
    // Second line: "Adding ..." or "Deleting ...".
    virtual void ShowItem(const std::string& text) = 0;
    // The operator closed it; the run state also forgets a window whose Cancel has run.
    virtual bool HasClosed() const = 0;
    // The worker completed: close as Cancel would (the Cancel handler then finds it finished).
    virtual void WorkerFinished() = 0;
};
