// The refresh's windows under the offscreen platform, on both engines: the status window that
// closes when its worker finishes or on Cancel, and the automatic refresh's settings window.
#include "tests/upkeep/RefreshFixture.h"

#include "upkeep/AutoRefresh.h"
#include "upkeep/AutoRefreshDialog.h"
#include "upkeep/NewFileBoxes.h"
#include "upkeep/RefreshOptionsDialog.h"
#include "upkeep/RefreshStatusWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using RefreshWindowsTest = RefreshTest;

// Finds the status window among the top-level widgets, or gives null when none is open. The
// visibility check is needed because a closed window can stay in that list for as long as the
// object exists.
CRefreshStatusWindow* OpenStatusWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<CRefreshStatusWindow*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

TEST_P(RefreshWindowsTest, TheStatusWindowClosesWhenTheWorkerFinishes)
{
    fs::create_directory(disk / "sub");
    WriteFile(disk / "sub" / "f", "f");
    // The call returns when the window has closed. The wait that follows makes sure the worker has
    // ended before its records are read.
    const RefreshOutcome o = RunRefreshInWindow(Params(pub));
    RefreshState().WaitForWorker();
    EXPECT_FALSE(o.cancelled);
    EXPECT_TRUE(o.directoriesAdded);
    // The inner map is a temporary, but it lives until the end of the whole expression, so the id
    // of sub can be read from it.
    EXPECT_EQ(Names(Children(Children(pub)["sub"].id)), std::vector<std::string>{"f"});
    EXPECT_EQ(OpenStatusWindow(), nullptr);
}

TEST_P(RefreshWindowsTest, CancelClosesTheWindowAndTheWorkerStopsAtItsNextLook)
{
    const std::string missing = (top / "missing").string();
    // The folder of pub is replaced by one that does not exist, so the worker is certain to ask a
    // question. That gives the test a fixed moment at which the window is open and the worker is
    // waiting.
    ExecuteSql(SqlFormat("update files set path='%s' where id=%d", SqlEscape(missing).c_str(), pub));
    fs::create_directory(top / "kid");
    WriteFile(top / "kid" / "f", "f");
    const std::int32_t kid = AddDirectoryRecord(w, pub, "kid", (top / "kid").string());
    QString shown;
    // The worker's question reaches the window thread while the window is open: the operator
    // answers OK, but presses Cancel first.
    op.onAsk = [&] {
        if (CRefreshStatusWindow* s = OpenStatusWindow()) {
            // The line is copied before reject, because the window is gone by the time the test
            // compares it.
            shown = s->DirectoryLine();
            s->reject();
        }
    };
    // Ok alone would send the walk on to kid, so the empty kid at the end can only be the effect
    // of Cancel.
    op.answers = {OperatorAnswer::Ok};
    const RefreshOutcome o = RunRefreshInWindow(Params(pub));
    RefreshState().WaitForWorker();
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(shown.toStdString(), missing);
    EXPECT_EQ(op.Asked(), std::vector<std::string>{"The directory '" + missing + "' is invalid."});
    EXPECT_TRUE(Children(kid).empty());
}

TEST_P(RefreshWindowsTest, TheSettingsWindowShowsEverySettingAndOkWritesEveryOneBack)
{
    std::int64_t now = 5000;
    // The refresh itself is replaced by a stub and the clock by the variable now, so no real run
    // starts and the next run time can be computed exactly.
    CAutoRefresh autoRefresh(
        op, [](const RefreshParams&) { return RefreshOutcome{}; }, [&] { return now; });
    EXPECT_FALSE(ConfigureAutoRefresh(autoRefresh, [](AutoRefreshSettings&) { return false; }));
    // The callback returned false, as a dismissed window would. The default of -1 coming back
    // shows that the key was not written.
    EXPECT_EQ(settings->Store().GetInt("Settings", "RefPurge", -1), -1);

    AutoRefreshSettings shown;
    const bool ok = ConfigureAutoRefresh(autoRefresh, [&](AutoRefreshSettings& s) {
        CAutoRefreshDialog dialog(s);
        // The settings are read before any control is touched, so they show what the window was
        // given.
        shown = dialog.Settings();
        dialog.findChild<QSpinBox*>("Rate")->setValue(30);
        for (QCheckBox* box : {dialog.findChild<QCheckBox*>("Purge"), dialog.findChild<QCheckBox*>("AddNew"),
                               dialog.findChild<QCheckBox*>("System"), dialog.findChild<QCheckBox*>("Hidden")})
            box->toggle();
        // Toggling inverts each bit: the eight that are on by default end as 0, and other write
        // ends as 1. A box tied to the wrong key would break that pattern.
        for (int i = 0; i < 9; ++i)
            dialog.findChild<CNewFileSecurityBox*>("Security")->Box(i)->toggle();
        dialog.findChild<CNewFileOwnershipBox*>("Ownership")->SystemButton()->setChecked(true);
        s = dialog.Settings();
        return true;
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(shown, AutoRefreshSettings{});  // the defaults of the settings table
    struct Key {
        const char* key;
        int value;
    } written[] = {
        {"RefRate", 30},       {"RefPurge", 0},      {"RefAddNew", 0},       {"RefSystem", 1},
        {"RefHidden", 1},      {"RefNewOwner", 0},   {"RefUserRead", 0},     {"RefUserWrite", 0},
        {"RefUserExecute", 0}, {"RefGroupRead", 0},  {"RefGroupWrite", 0},   {"RefGroupExecute", 0},
        {"RefOtherRead", 0},   {"RefOtherWrite", 1}, {"RefOtherExecute", 0},
    };
    for (const Key& k : written) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(settings->Store().GetInt("Settings", k.key, -1), k.value);
    }
    // The rate is in minutes and the clock in seconds: 5000 + 30 * 60 = 6800. The new rate counts
    // from the moment of OK.
    EXPECT_EQ(autoRefresh.NextRun(), now + 30 * 60);

    // Shown again from what was written.
    CAutoRefreshDialog again(LoadAutoRefreshSettings());
    EXPECT_EQ(again.findChild<QSpinBox*>("Rate")->value(), 30);
    EXPECT_TRUE(again.findChild<CNewFileOwnershipBox*>("Ownership")->SystemButton()->isChecked());
    EXPECT_TRUE(again.findChild<CNewFileSecurityBox*>("Security")->Box(CNewFileSecurityBox::OtherWrite)->isChecked());
    // The largest rate is 1440 minutes, which is one day.
    EXPECT_EQ(again.findChild<QSpinBox*>("Rate")->maximum(), 1440);
}

TEST(RefreshOptionsWindow, ShowsTheOptionsItIsGivenAndReturnsWhatTheOperatorSet)
{
    CRefreshOptionsDialog dialog(RefreshOptions{});
    EXPECT_EQ(dialog.windowTitle(), "Refresh Directory");
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("Subdirectories")->isChecked());
    EXPECT_TRUE(dialog.findChild<CNewFileOwnershipBox*>("Ownership")->OwnerButton()->isChecked());
    EXPECT_FALSE(dialog.findChild<CNewFileSecurityBox*>("Security")->Box(CNewFileSecurityBox::OtherWrite)->isChecked());
    // Each box is turned away from its default, so one that is not read back keeps its old value
    // and shows in the comparison below.
    for (QCheckBox* box : {dialog.findChild<QCheckBox*>("Subdirectories"), dialog.findChild<QCheckBox*>("Purge"),
                           dialog.findChild<QCheckBox*>("AddNew"), dialog.findChild<QCheckBox*>("System"),
                           dialog.findChild<QCheckBox*>("Hidden")})
        box->toggle();
    for (int i = 0; i < 9; ++i)
        dialog.findChild<CNewFileSecurityBox*>("Security")->Box(i)->toggle();
    dialog.findChild<CNewFileOwnershipBox*>("Ownership")->SystemButton()->setChecked(true);
    const RefreshOptions o = dialog.Options();
    EXPECT_EQ(o.ownership, NewOwnership::System);
    const RefreshParams p = ParamsFromOptions(o);
    const std::int32_t got[] = {p.includeSubdirectories,
                                p.purge,
                                p.addNew,
                                p.includeSystem,
                                p.includeHidden,
                                p.userRead,
                                p.userWrite,
                                p.userExecute,
                                p.groupRead,
                                p.groupWrite,
                                p.groupExecute,
                                p.otherRead,
                                p.otherWrite,
                                p.otherExecute};
    // The three switches that were on become 0, and system and hidden become 1. Of the nine bits
    // only other write, the last but one, becomes 1.
    const std::int32_t expected[] = {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(expected)));
}

INSTANTIATE_ON_BOTH_ENGINES(RefreshWindowsTest);

}  // namespace
