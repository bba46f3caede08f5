#pragma once
// The directory window on a real database and real folders: the fixture tree of DirWorld.h,
// and seams that answer from scripts. The refresh, index and description runs behind the
// seams are the real ones, without their option windows.
#include "accounts/GroupSheet.h"
#include "accounts/UserSheet.h"
#include "platform/SettingsStore.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/tree/DirWorld.h"
#include "tests/tree/ScriptedDeletionPrompts.h"
#include "tests/tree/ScriptedFileListChoices.h"
#include "tests/tree/ScriptedOperator.h"
#include "tests/tree/ScriptedPropertySheets.h"
#include "tree/DirFrame.h"
#include "tree/DirList.h"
#include "tree/DirTree.h"
#include "upkeep/DescriptionCommands.h"
#include "upkeep/ManualRefresh.h"
#include "upkeep/WindowlessStatus.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Applies the next scripted edit to what it is shown; no edit left cancels.
class CScriptedUserSheet : public IUserSheet {
public:
    std::optional<UserSheetValues> Show(const UserSheetValues& values) override
    {
        // Logged before the script is consulted, so a cancelled call appears in shown too, with
        // the values as they came in.
        shown.push_back(values);
        if (edits.empty())
            return std::nullopt;
        UserSheetValues v = values;
        edits.front()(v);
        edits.pop_front();
        return v;
    }
    std::deque<std::function<void(UserSheetValues&)>> edits;
    std::vector<UserSheetValues> shown;
};

class CScriptedGroupSheet : public IGroupSheet {
public:
    std::optional<GroupSheetResult> Show(const GroupSheetValues& values, const std::function<SitePage()>&) override
    {
        shown.push_back(values);
        if (edits.empty())
            return std::nullopt;
        // The site page callback is never called, and the second field of the result stays empty.
        GroupSheetResult r{values, std::nullopt};
        edits.front()(r.values);
        edits.pop_front();
        return r;
    }
    std::deque<std::function<void(GroupSheetValues&)>> edits;
    std::vector<GroupSheetValues> shown;
};

class DirWindowTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetOperator(&op);
        w = BuildDirWorld(folder);
        seams.sheets = &sheets;
        seams.prompts = &prompts;
        seams.choices = &choices;
        seams.users.sheet = &userSheet;
        seams.users.pickGroup = [](std::int32_t) { return 0; };
        seams.users.userAdded = [this](std::int32_t id) {
            if (frame)
                frame->Tree()->InsertUserNode(id);
        };
        seams.groups.sheet = &groupSheet;
        seams.groups.groupAdded = [this](std::int32_t id) {
            if (frame)
                frame->Tree()->InsertGroupNode(id);
        };
        seams.refresh = [this](std::int32_t id) -> std::optional<bool> {
            refreshed.push_back(id);
            const auto outcome = ManualRefresh(
                id, [](RefreshOptions&) { return true; }, RunRefreshWithoutWindow);
            if (!outcome)
                return std::nullopt;
            return outcome->directoriesAdded;
        };
        seams.buildIndex = [this](std::int32_t id) {
            indexed.push_back(id);
            RunBuildIndex(id, IndexOptions{});
        };
        seams.addDescriptions = [this](std::int32_t id) {
            described.push_back(id);
            return describeReloads;
        };
    }
    void TearDown() override
    {
        frame.reset();
        SetOperator(nullptr);
        EngineTest::TearDown();
    }

    CDirFrame& Open()
    {
        // On a second call the new frame is built before the old one is destroyed, and references
        // to the old one then dangle.
        frame = std::make_unique<CDirFrame>(seams, settings);
        return *frame;
    }
    CDirTree& Tree() { return *frame->Tree(); }
    CDirTreeModel& Model() { return frame->Tree()->Model(); }

    // The node reached by labels from the root, "Default/staff/alice"; null when there is none.
    CDirTreeNode* At(const std::string& path)
    {
        CDirTreeNode* node = &Model().Root();
        std::size_t from = 0;
        // For "Default/staff" (13 characters) the first pass cuts at 7, the next runs from 8 to
        // 13, and from = 14 ends the loop. An empty path or a trailing slash looks for an empty
        // label.
        while (node && from <= path.size()) {
            const std::size_t to = std::min(path.find('/', from), path.size());
            const std::string label = path.substr(from, to - from);
            CDirTreeNode* next = nullptr;
            for (auto& child : node->children)
                if (child->label == label) {
                    next = child.get();
                    break;
                }
            // Without a match this is null, which ends the walk and becomes the result.
            node = next;
            from = to + 1;
        }
        return node;
    }
    QModelIndex IndexAt(const std::string& path) { return Model().IndexOf(At(path)); }
    void Expand(const std::string& path) { Tree().expand(IndexAt(path)); }
    void Select(const std::string& path) { Tree().Select(At(path)); }
    // The file names the list shows, in its order.
    std::vector<std::string> ListedFiles()
    {
        std::vector<std::string> names;
        for (int i = 0; i < frame->List()->topLevelItemCount(); ++i)
            names.push_back(frame->List()->topLevelItem(i)->text(0).toStdString());
        return names;
    }

    CScriptedOperator op;
    CScriptedPropertySheets sheets;
    CScriptedDeletionPrompts prompts;
    CScriptedFileListChoices choices;
    CScriptedUserSheet userSheet;
    CScriptedGroupSheet groupSheet;
    CTempFolder folder;
    CSettingsStore settings{folder.Path() + "/Borvane.ini"};
    DirWindowSeams seams{op};
    DirWorld w;
    std::vector<std::int32_t> refreshed, indexed, described;
    bool describeReloads = false;
    std::unique_ptr<CDirFrame> frame;
};
