// The refresh by hand on both engines: the options, the owner and group of what is added,
// and the run they make.
#include "tests/upkeep/RefreshFixture.h"

#include "db/Lookups.h"
#include "upkeep/ManualRefresh.h"

namespace {

// A callback plays the options dialog, and a recording runner shows what ManualRefresh would run.
// ManualRefresh takes a directory, lets the callback change the options, works out owner and
// group, and hands the parameters to the runner. The runner's outcome comes back to the caller, or
// an empty result if nothing was run. The last test uses the real runner and reads the records.
class ManualRefreshTest : public RefreshTest {
protected:
    RefreshRunner Recorder()
    {
        return [this](const RefreshParams& p) {
            runs.push_back(p);
            return RefreshOutcome{false, true};
        };
    }
    std::vector<RefreshParams> runs;
};

TEST_P(ManualRefreshTest, CancelledOptionsOrAMissingDirectoryRunNothing)
{
    EXPECT_FALSE(ManualRefresh(
        pub, [](RefreshOptions&) { return false; }, Recorder()));
    // No record has this ID, so nothing runs even though the options are accepted.
    EXPECT_FALSE(ManualRefresh(
        pub + 1000, [](RefreshOptions&) { return true; }, Recorder()));
    EXPECT_TRUE(runs.empty());
}

TEST_P(ManualRefreshTest, TheOwnerOfWhatIsAddedFollowsTheChoiceAndTheDirectory)
{
    // The group has to exist beforehand: it is looked up by name, and a domain without it gives
    // group 0.
    const std::int32_t systemGroup = AddGroup(w.domain, "system");
    struct Case {
        const char* name;
        std::int32_t directory;
        NewOwnership choice;
        bool system;
    } cases[] = {
        {"directory owner below a root", pub, NewOwnership::DirectoryOwner, false},
        {"system below a root", pub, NewOwnership::System, true},
        {"directory owner of a root", w.root, NewOwnership::DirectoryOwner, true},
    };
    // A root cannot pass on its owner, so there the choice of the directory's owner ends up as the
    // system user, as in the second case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        const auto outcome = ManualRefresh(
            c.directory,
            [&](RefreshOptions& o) {
                o.ownership = c.choice;
                o.purge = false;
                o.otherWrite = true;
                return true;
            },
            Recorder());
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->directoriesAdded);
        ASSERT_EQ(runs.size(), 1u);
        const RefreshParams& p = runs[0];
        EXPECT_EQ(p.root, c.directory);
        EXPECT_EQ(p.domain, w.domain);
        EXPECT_EQ(p.purge, 0);
        EXPECT_EQ(p.otherWrite, 1);
        // The callback does not touch this option, so 1 is its default.
        EXPECT_EQ(p.includeSubdirectories, 1);
        // Owner 0 and group 0 name no fixed user or group; they are what the runner receives when
        // the directory's own ownership applies.
        EXPECT_EQ(p.owner, c.system ? GetSystemUserId(w.domain) : 0);
        EXPECT_EQ(p.group, c.system ? systemGroup : 0);
    }
}

TEST_P(ManualRefreshTest, WithoutASystemGroupTheGroupIsZeroAndTheSystemUserIsMade)
{
    ManualRefresh(
        pub,
        [](RefreshOptions& o) {
            o.ownership = NewOwnership::System;
            return true;
        },
        Recorder());
    ASSERT_EQ(runs.size(), 1u);
    // Unlike the group, the user is created when it is missing, so the owner is not 0 here.
    EXPECT_NE(runs[0].owner, 0);
    EXPECT_EQ(GetUserLogin(runs[0].owner), "system");
    EXPECT_EQ(runs[0].group, 0);
}

TEST_P(ManualRefreshTest, ARunByHandAddsWithTheOptionsAndSaysADirectoryWasAdded)
{
    fs::create_directory(disk / "sub");
    WriteFile(disk / "f", "f");
    const auto outcome = ManualRefresh(
        pub, [](RefreshOptions&) { return true; }, RunRefreshWithoutWindow);
    // The records may only be read once the worker is done.
    RefreshState().WaitForWorker();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->cancelled);
    // The new folder sub is what sets this flag; the file f alone would not be a directory added.
    EXPECT_TRUE(outcome->directoriesAdded);
    auto rows = Children(pub);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"f", "sub"}));
    EXPECT_EQ(rows["f"].owner, w.alice);
    // The options were accepted unchanged, so others may read and execute but not write.
    EXPECT_EQ(rows["f"].bits, "rwxrwxr-x");
}

INSTANTIATE_ON_BOTH_ENGINES(ManualRefreshTest);

}  // namespace
