#pragma once
// The automatic refresh: every first-level directory below the roots, at the interval of
// "RefRate" minutes. The main window holds it and ticks it from its 5-second timer.

#include "upkeep/AutoRefreshSettings.h"
#include "upkeep/RefreshWorker.h"

#include <cstdint>
#include <functional>

class IOperator;

class CAutoRefresh {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since 1970

    // op: told when a pass ends on a database error.
    CAutoRefresh(IOperator& op, RefreshRunner run, Clock clock = {});

    // Next run = now + "RefRate" x 60, or 0 (off) when it is 0.
    void Schedule();
    std::int64_t NextRun() const { return m_next; }

    // Runs a pass when one is due and none is in progress. A refresh already running (a
    // manual one, or a cancelled worker still stopping) puts it off to a later tick.
    void Tick(std::int64_t now);

private:
    void Pass();

    IOperator& m_op;
    RefreshRunner m_run;
    Clock m_clock;
    std::int64_t m_next = 0;
};

// The configure window's procedure: shows the settings, and on OK writes every one back and
// schedules the next run. False when the operator cancelled.
using AutoRefreshEditor = std::function<bool(AutoRefreshSettings&)>;
bool ConfigureAutoRefresh(CAutoRefresh& autoRefresh, const AutoRefreshEditor& edit);
