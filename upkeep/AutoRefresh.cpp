#include "upkeep/AutoRefresh.h"

#include "db/DbError.h"
#include "db/OperatorCommand.h"
#include "db/Queries.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "platform/SettingsKeys.h"
#include "upkeep/RefreshOwner.h"
#include "upkeep/RefreshState.h"

#include <ctime>

namespace {

// The destructor clears the mark on exceptions as well; a mark left set would make Tick() return
// at once from then on.
struct InProgress {
    InProgress() { RefreshState().SetAutoInProgress(true); }
    ~InProgress() { RefreshState().SetAutoInProgress(false); }
};

}  // namespace

CAutoRefresh::CAutoRefresh(IOperator& op, RefreshRunner run, Clock clock)
    : m_op(op), m_run(std::move(run)),
      m_clock(clock ? std::move(clock) : [] { return std::int64_t(std::time(nullptr)); })
{}

void CAutoRefresh::Schedule()
{
    const int rate = SettingInt("RefRate");
    // A rate of 30 at time 1000 gives 1000 + 30 * 60 = 2800.
    m_next = rate == 0 ? 0 : m_clock() + std::int64_t(rate) * 60;
}

void CAutoRefresh::Tick(std::int64_t now)
{
    CRefreshState& state = RefreshState();
    if (state.AutoInProgress() || m_next == 0 || now <= m_next || state.Busy())
        return;
    RunCommand(m_op, [this] { Pass(); });
    Schedule();
}

void CAutoRefresh::Pass()
{
    const int newOwner = SettingInt("RefNewOwner");
    CDBFile dirs;
    dirs.Open(FirstLevelDirectories());
    for (; !dirs.IsEOF(); dirs.MoveNext()) {
        const std::int32_t domain = dirs.m_Domain.Value();
        const OwnerGroup who =
            ResolveOwner(AutoOwnerPlan(newOwner, dirs.m_UserID.Value(), dirs.m_GroupID.Value()), domain);
        InProgress mark;
        RefreshParams p = AutoParamsFromSettings(LoadAutoRefreshSettings());
        p.owner = who.owner;
        p.group = who.group;
        p.root = dirs.m_ID.Value();
        p.domain = domain;
        if (m_run(p).cancelled)
            break;
    }
}

bool ConfigureAutoRefresh(CAutoRefresh& autoRefresh, const AutoRefreshEditor& edit)
{
    AutoRefreshSettings s = LoadAutoRefreshSettings();
    if (!edit(s))
        return false;
    // Saved first, since Schedule() reads "RefRate" back from the settings.
    SaveAutoRefreshSettings(s);
    autoRefresh.Schedule();
    return true;
}
