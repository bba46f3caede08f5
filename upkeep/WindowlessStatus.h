#pragma once
// The status of a run nobody watches (no window to show it): it never closes by itself, and
// its run waits in an event loop of the calling thread, so that the worker's questions, handed
// to the window thread, are still answered.

#include "upkeep/RefreshParams.h"
#include "upkeep/RefreshStatus.h"

#include <QEventLoop>

#include <atomic>

class CWindowlessStatus : public IRefreshStatus {
public:
    void ShowDirectory(const std::string&) override {}
    void ShowItem(const std::string&) override {}
    bool HasClosed() const override { return m_closing; }
    void WorkerFinished() override;
    // As Cancel on a window: from any thread; the run's Cancel handler follows in its loop.
    void Close();

    // Sets the parameters, starts the worker and waits until it finishes or Close is called.
    RefreshOutcome Run(const RefreshParams& params);

private:
    void Quit();

    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_done{false};
    QEventLoop m_loop;
};

RefreshOutcome RunRefreshWithoutWindow(const RefreshParams& params);
