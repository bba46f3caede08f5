// The automatic refresh on both engines: when a pass is due, which directories it scans,
// whose records it adds, and when the next one falls due.
#include "tests/upkeep/RefreshFixture.h"

#include "db/Database.h"
#include "db/Lookups.h"
#include "upkeep/AutoRefresh.h"

namespace {

// Drives CAutoRefresh with a fake clock and a runner that records its parameters, so tests decide
// what time it is and see which directories a pass would scan. Settings are written first,
// Schedule then fixes the next run from RefRate in minutes, and Tick starts a pass once its time
// is later than that. The runner is called once per directory, and its outcome decides whether the
// pass goes on. One test swaps in the real runner to check the records that result.
class AutoRefreshTest : public RefreshTest {
protected:
    // Runs nothing; keeps what it was asked to run.
    RefreshRunner Recorder(std::function<RefreshOutcome(const RefreshParams&)> then = {})
    {
        // The flag is sampled inside the run, since it is down again by the time Tick returns.
        // With no `then`, the default outcome lets the pass continue.
        return [this, then](const RefreshParams& p) {
            runs.push_back(p);
            inProgressDuringRun = RefreshState().AutoInProgress();
            return then ? then(p) : RefreshOutcome{};
        };
    }
    std::vector<std::int32_t> Roots() const
    {
        std::vector<std::int32_t> roots;
        for (const RefreshParams& p : runs)
            roots.push_back(p.root);
        return roots;
    }
    CAutoRefresh::Clock Clock()
    {
        // Reads `now` at each call, so a test can move time forward while a pass is under way.
        return [this] { return now; };
    }

    std::vector<RefreshParams> runs;
    bool inProgressDuringRun = false;
    std::int64_t now = 100000;
};

TEST_P(AutoRefreshTest, RefRateZeroOrNoSettingNeverRuns)
{
    // The order matters: the first round needs the setting to be absent, and the second writes it
    // as 0.
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "RefRate 0" : "no setting");
        if (written)
            settings->Store().WriteInt("Settings", "RefRate", 0);
        CAutoRefresh autoRefresh(op, Recorder(), Clock());
        autoRefresh.Schedule();
        // A next run of 0 means that nothing is scheduled, so even a tick far in the future must
        // not start a pass.
        EXPECT_EQ(autoRefresh.NextRun(), 0);
        autoRefresh.Tick(now + 1000000);
        EXPECT_TRUE(runs.empty());
    }
}

TEST_P(AutoRefreshTest, APassRunsOnlyOnceNowIsLaterThanTheNextRunAndIsThenRescheduled)
{
    settings->Store().WriteInt("Settings", "RefRate", 5);
    CAutoRefresh autoRefresh(op, Recorder([this](const RefreshParams&) {
                                 // Read again after the pass, and from the pass's end.
                                 settings->Store().WriteInt("Settings", "RefRate", 7);
                                 // Each run takes 30 seconds of fake time. With two directories,
                                 // `now` goes from 100000 to 100060, and the next pass falls due
                                 // at 100060 + 420 = 100480.
                                 now += 30;
                                 return RefreshOutcome{};
                             }),
                             Clock());
    autoRefresh.Schedule();
    ASSERT_EQ(autoRefresh.NextRun(), now + 300);
    const std::int64_t due = autoRefresh.NextRun();
    // The comparison is strict: with a rate of 5 the pass is due at 100300, a tick at 100300 does
    // nothing, and one at 100301 runs it.
    autoRefresh.Tick(due);
    EXPECT_TRUE(runs.empty());
    autoRefresh.Tick(due + 1);
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(inProgressDuringRun);
    EXPECT_FALSE(RefreshState().AutoInProgress());
    // Counted from the clock at the end of the pass, not from the time given to Tick, and with the
    // new rate of 7 minutes.
    EXPECT_EQ(autoRefresh.NextRun(), now + 7 * 60);
}

TEST_P(AutoRefreshTest, APassScansTheFirstLevelDirectoriesBelowEveryRootButNoLinks)
{
    // A second root, owned by another user, shows that a pass is not limited to one user's tree.
    const std::int32_t bobRoot = AddEntry(w.domain, w.bob, w.group, 0, "", true);
    const std::int32_t bobs = AddDirectoryRecord(w, bobRoot, "bobs", (top / "bobs").string(), w.bob);
    AddEntry(w.domain, w.alice, w.group, w.root, "shortcut", true, 0, bobs);  // a link
    AddDirectoryRecord(w, pub, "deeper", (disk / "deeper").string());         // walked from pub
    settings->Store().WriteInt("Settings", "RefRate", 1);
    CAutoRefresh autoRefresh(op, Recorder(), Clock());
    autoRefresh.Schedule();
    autoRefresh.Tick(now + 61);
    std::vector<std::int32_t> roots = Roots();
    // The order of the runs is not part of the rule, so the IDs are sorted; the expected list is
    // in ascending order because the records were added in that order.
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(roots, (std::vector<std::int32_t>{w.docs, pub, bobs}));
    for (const RefreshParams& p : runs) {
        // Subdirectories are included in each run, which is how "deeper" gets covered without a
        // run of its own.
        EXPECT_EQ(p.includeSubdirectories, 1);
        EXPECT_EQ(p.domain, w.domain);
    }
}

TEST_P(AutoRefreshTest, ARealPassLeavesTheRootsOwnEntriesAlone)
{
    ExecuteSql(SqlFormat("delete from files where id=%d or id=%d", w.docs, w.file));
    // Gives the root a real folder, so that in-root.txt would be found if the pass scanned the
    // root itself.
    ExecuteSql(SqlFormat("update files set path='%s' where id=%d", SqlEscape(top.string()).c_str(), w.root));
    WriteFile(top / "in-root.txt", "r");
    WriteFile(disk / "in-pub.txt", "p");
    settings->Store().WriteInt("Settings", "RefRate", 1);
    CAutoRefresh autoRefresh(op, RunRefreshWithoutWindow, Clock());
    autoRefresh.Schedule();
    autoRefresh.Tick(now + 61);
    // The worker must finish before the records are read, or the checks could see a half-done
    // refresh.
    RefreshState().WaitForWorker();
    EXPECT_EQ(Names(Children(pub)), std::vector<std::string>{"in-pub.txt"});
    EXPECT_EQ(Names(Children(w.root)), std::vector<std::string>{"pub"});
    // Nobody may be there to answer during an automatic pass, so it must not ask the operator
    // anything.
    EXPECT_TRUE(op.Asked().empty());
}

TEST_P(AutoRefreshTest, RefNewOwnerKeepsAnOwnedDirectorysOwnerElseTheDomainsSystemUser)
{
    ExecuteSql(SqlFormat("delete from files where id=%d or id=%d", w.docs, w.file));
    const std::int32_t systemGroup = AddGroup(w.domain, "system");
    const std::int32_t crew = AddGroup(w.domain, "crew");
    const std::int32_t unowned = AddDirectoryRecord(w, w.root, "unowned", (top / "unowned").string());
    // User 0 marks a directory without an owner, which has to fall back to the system user even
    // when RefNewOwner is 1.
    ExecuteSql(SqlFormat("update files set userid=0 where id=%d", unowned));
    ExecuteSql(SqlFormat("update files set userid=%d, groupid=%d where id=%d", w.bob, crew, pub));
    settings->Store().WriteInt("Settings", "RefRate", 1);
    settings->Store().WriteInt("Settings", "RefOtherWrite", 1);
    settings->Store().WriteInt("Settings", "RefHidden", 1);
    for (const int newOwner : {1, 0}) {
        SCOPED_TRACE(newOwner);
        // Drops the runs of the previous round, so the count of two below refers to this round:
        // one for pub and one for unowned.
        runs.clear();
        settings->Store().WriteInt("Settings", "RefNewOwner", newOwner);
        CAutoRefresh autoRefresh(op, Recorder(), Clock());
        autoRefresh.Schedule();
        autoRefresh.Tick(now + 61);
        ASSERT_EQ(runs.size(), 2u);
        const std::int32_t system = GetSystemUserId(w.domain);
        for (const RefreshParams& p : runs) {
            // Only one of the four combinations keeps the owner: RefNewOwner 1 with pub, which
            // belongs to bob and crew.
            const bool keepsOwner = newOwner == 1 && p.root == pub;
            EXPECT_EQ(p.owner, keepsOwner ? w.bob : system);
            EXPECT_EQ(p.group, keepsOwner ? crew : systemGroup);
            EXPECT_EQ(p.otherWrite, 1);
            EXPECT_EQ(p.includeHidden, 1);
            EXPECT_EQ(p.purge, 1);
        }
    }
}

TEST_P(AutoRefreshTest, ACancelledRunEndsThePassAndATickDuringARunStartsNoOther)
{
    settings->Store().WriteInt("Settings", "RefRate", 1);
    // The runner needs the object that is being constructed with it, so it goes through this
    // pointer, which must be set before the first Tick.
    CAutoRefresh* self = nullptr;
    CAutoRefresh autoRefresh(op, Recorder([&](const RefreshParams&) {
                                 // The 5-second timer goes on while a run's window is open.
                                 self->Tick(now + 100000);
                                 // The first field is the cancelled flag. It has to stop the pass
                                 // after the first directory although others remain.
                                 return RefreshOutcome{true, false};
                             }),
                             Clock());
    self = &autoRefresh;
    autoRefresh.Schedule();
    autoRefresh.Tick(now + 61);
    // The nested tick lies far beyond the due time, so only the pass in progress holds it back. If
    // it did start a pass, the runner would call itself again.
    EXPECT_EQ(runs.size(), 1u);
    // A cancelled pass is still rescheduled, one full interval from now, rather than being due
    // again at the next tick.
    EXPECT_EQ(autoRefresh.NextRun(), now + 60);
}

INSTANTIATE_ON_BOTH_ENGINES(AutoRefreshTest);

}  // namespace
