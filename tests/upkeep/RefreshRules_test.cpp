// The pure rules of a refresh: who owns what is added, the options' defaults and the
// parameters made from options and settings.
#include "upkeep/AutoRefreshSettings.h"
#include "upkeep/ManualRefresh.h"
#include "upkeep/RefreshOwner.h"

#include <gtest/gtest.h>

namespace {

using Rule = OwnerPlan::Rule;

// The second argument is the parent of the directory, and 0 marks a root. System wins for either
// parent, while DirectoryOwner depends on it: parent 7 gives Scanned, but a root has to fall back
// to System.
TEST(RefreshOwnerRules, ByHandSystemIsChosenOrARootGivesTheSystemUserElseEachDirectoryItsOwn)
{
    struct Case {
        NewOwnership choice;
        std::int32_t parent;
        OwnerPlan expected;
    } cases[] = {
        {NewOwnership::System, 7, {Rule::System, 0, 0}},
        {NewOwnership::System, 0, {Rule::System, 0, 0}},
        {NewOwnership::DirectoryOwner, 0, {Rule::System, 0, 0}},
        {NewOwnership::DirectoryOwner, 7, {Rule::Scanned, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        // Whole plans are compared, so a stray owner or group in a System or Scanned plan would
        // fail too.
        EXPECT_EQ(ManualOwnerPlan(c.choice, c.parent), c.expected);
    }
}

// The value must be exactly 1: with user 5 and group 9, both 0 and 2 give the System plan. The
// user must also be set, so user 0 with group 9 gives System and the group is dropped. A group of
// 0 is no obstacle: user 5 keeps a Fixed plan with group 0.
TEST(RefreshOwnerRules, AutomaticallyAnOwnedDirectoryKeepsItsOwnerOnlyWithRefNewOwnerOne)
{
    struct Case {
        int refNewOwner;
        std::int32_t user, group;
        OwnerPlan expected;
    } cases[] = {
        {1, 5, 9, {Rule::Fixed, 5, 9}},  {1, 5, 0, {Rule::Fixed, 5, 0}},  {1, 0, 9, {Rule::System, 0, 0}},
        {0, 5, 9, {Rule::System, 0, 0}}, {2, 5, 9, {Rule::System, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refNewOwner << "/" << c.user);
        EXPECT_EQ(AutoOwnerPlan(c.refNewOwner, c.user, c.group), c.expected);
    }
}

TEST(RefreshOwnerRules, FixedAndScannedPlansNeedNoDatabase)
{
    const OwnerGroup fixed = ResolveOwner({Rule::Fixed, 5, 9}, 1);
    EXPECT_EQ(fixed.owner, 5);
    EXPECT_EQ(fixed.group, 9);
    // Scanned resolves to 0 and 0, meaning that no owner is fixed in advance and each directory
    // supplies its own. A Fixed plan passes its two numbers through unchanged.
    const OwnerGroup scanned = ResolveOwner({Rule::Scanned, 0, 0}, 1);
    EXPECT_EQ(scanned.owner, 0);
    EXPECT_EQ(scanned.group, 0);
}

TEST(RefreshOptionsParams, TheOptionsWindowsDefaultsGiveTheseParameters)
{
    const RefreshParams p = ParamsFromOptions(RefreshOptions{});
    EXPECT_EQ(p.includeSubdirectories, 1);
    EXPECT_EQ(p.purge, 1);
    EXPECT_EQ(p.addNew, 1);
    EXPECT_EQ(p.includeSystem, 0);
    EXPECT_EQ(p.includeHidden, 0);
    const std::int32_t bits[] = {p.userRead,     p.userWrite, p.userExecute, p.groupRead,   p.groupWrite,
                                 p.groupExecute, p.otherRead, p.otherWrite,  p.otherExecute};
    // Every bit is on except other write, the eighth in the order of the array above.
    const std::int32_t expected[] = {1, 1, 1, 1, 1, 1, 1, 0, 1};
    // This form of std::equal takes its length from the first range, so both arrays must keep nine
    // entries in the same order.
    EXPECT_TRUE(std::equal(std::begin(bits), std::end(bits), std::begin(expected)));
    EXPECT_EQ(RefreshOptions{}.ownership, NewOwnership::DirectoryOwner);
}

TEST(RefreshOptionsParams, EachBitLandsInItsOwnField)
{
    // One bit on at a time: a swapped pair of fields shows.
    bool RefreshOptions::*options[] = {
        &RefreshOptions::userRead,  &RefreshOptions::userWrite,  &RefreshOptions::userExecute,
        &RefreshOptions::groupRead, &RefreshOptions::groupWrite, &RefreshOptions::groupExecute,
        &RefreshOptions::otherRead, &RefreshOptions::otherWrite, &RefreshOptions::otherExecute};
    // The three arrays of member pointers must list the bits in the same order, because one index
    // picks the matching field in each of them.
    bool AutoRefreshSettings::*settings[] = {
        &AutoRefreshSettings::userRead,  &AutoRefreshSettings::userWrite,  &AutoRefreshSettings::userExecute,
        &AutoRefreshSettings::groupRead, &AutoRefreshSettings::groupWrite, &AutoRefreshSettings::groupExecute,
        &AutoRefreshSettings::otherRead, &AutoRefreshSettings::otherWrite, &AutoRefreshSettings::otherExecute};
    std::int32_t RefreshParams::*fields[] = {
        &RefreshParams::userRead,  &RefreshParams::userWrite,  &RefreshParams::userExecute,
        &RefreshParams::groupRead, &RefreshParams::groupWrite, &RefreshParams::groupExecute,
        &RefreshParams::otherRead, &RefreshParams::otherWrite, &RefreshParams::otherExecute};
    // With on = 4, for example, group write alone is set on both sides, and fields[4] must be the
    // only field that comes out as 1.
    for (int on = 0; on < 9; ++on) {
        SCOPED_TRACE(on);
        RefreshOptions o;
        AutoRefreshSettings s;
        // All nine bits are assigned and not just the one under test, since most of them are on by
        // default.
        for (int i = 0; i < 9; ++i) {
            o.*options[i] = i == on;
            s.*settings[i] = i == on;
        }
        const RefreshParams fromOptions = ParamsFromOptions(o);
        const RefreshParams fromSettings = AutoParamsFromSettings(s);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(fromOptions.*fields[i], i == on ? 1 : 0);
            EXPECT_EQ(fromSettings.*fields[i], i == on ? 1 : 0);
        }
    }
}

TEST(RefreshOptionsParams, AnAutomaticRunAlwaysIncludesSubdirectoriesAndTakesTheSwitches)
{
    // Each of these four switches is set to the opposite of its default, so a value that was not
    // carried over would show. Subdirectories are not set here at all, yet must come out as 1.
    AutoRefreshSettings s;
    s.purge = false;
    s.addNew = false;
    s.includeHidden = true;
    s.includeSystem = true;
    const RefreshParams p = AutoParamsFromSettings(s);
    EXPECT_EQ(p.includeSubdirectories, 1);
    EXPECT_EQ(p.purge, 0);
    EXPECT_EQ(p.addNew, 0);
    EXPECT_EQ(p.includeHidden, 1);
    EXPECT_EQ(p.includeSystem, 1);
}

}  // namespace
