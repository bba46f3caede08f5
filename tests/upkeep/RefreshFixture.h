#pragma once
// What the refresh tests share: a real folder on disk, a domain with users and groups, a
// root directory record and a directory record "pub" that maps a folder, an operator with
// scripted answers, and statuses that record what the worker shows.

#include "db/Dialect.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tests/db/DbTestEnvironment.h"
#include "tests/db/TempSettings.h"
#include "tests/db/TestWorld.h"
#include "upkeep/RefreshState.h"
#include "upkeep/WindowlessStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

// Answers each question with the next scripted answer (then with the default) and keeps the
// texts it was asked and told.
class CScriptedOperator : public IOperator {
public:
    std::vector<OperatorAnswer> answers;
    std::function<void()> onAsk;  // runs on the window thread as a question is shown

    void Tell(const std::string& text, OperatorIcon) override
    {
        std::lock_guard hold(m_lock);
        m_told.push_back(text);
    }
    OperatorAnswer Ask(const std::string& text, OperatorButtons, OperatorAnswer d, OperatorIcon) override
    {
        if (onAsk)
            onAsk();
        std::lock_guard hold(m_lock);
        m_asked.push_back(text);
        if (answers.empty())
            return d;
        OperatorAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    int Pick(const std::string&, const std::vector<std::string>&, int d) override { return d; }
    std::vector<std::string> Asked()
    {
        std::lock_guard hold(m_lock);
        return m_asked;
    }
    std::vector<std::string> Told()
    {
        std::lock_guard hold(m_lock);
        return m_told;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_asked, m_told;
};

// A windowless status that records its lines and closes (as Cancel would) once it shows
// `closeAt`.
class CRecordingStatus : public CWindowlessStatus {
public:
    std::string closeAt;
    void ShowDirectory(const std::string& path) override
    {
        std::lock_guard hold(m_lock);
        m_directories.push_back(path);
    }
    void ShowItem(const std::string& text) override
    {
        {
            std::lock_guard hold(m_lock);
            m_items.push_back(text);
        }
        if (!closeAt.empty() && text == closeAt)
            Close();
    }
    std::vector<std::string> Directories()
    {
        std::lock_guard hold(m_lock);
        return m_directories;
    }
    std::vector<std::string> Items()
    {
        std::lock_guard hold(m_lock);
        return m_items;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_directories, m_items;
};

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& p, const std::string& content)
{
    std::ofstream(p, std::ios::binary) << content;
}

// Sets both times of a file to `when`.
inline void SetTimes(const fs::path& p, std::int64_t when)
{
    utimbuf t{static_cast<time_t>(when), static_cast<time_t>(when)};
    ASSERT_EQ(utime(p.c_str(), &t), 0);
}

struct FileRow {
    std::int32_t id = 0;
    std::string name, path;
    bool directory = false;
    std::int64_t size = 0, created = 0, modified = 0, lastRead = 0;
    std::int32_t owner = 0, group = 0, domain = 0, link = 0;
    std::string bits;  // "rwxrwxrwx" as user, group, other; "-" where a bit is off
};

inline FileRow RowOf(const CDBFile& f)
{
    FileRow r;
    r.id = f.m_ID;
    r.name = f.m_Name.Value();
    r.path = f.m_Path.Value();
    r.directory = f.m_Directory;
    r.size = f.m_Size;
    r.created = f.m_Created;
    r.modified = f.m_Modified;
    r.lastRead = f.m_LastRead;
    r.owner = f.m_UserID;
    r.group = f.m_GroupID;
    r.domain = f.m_Domain;
    r.link = f.m_Link;
    const bool bits[] = {f.m_UserRead,     f.m_UserWrite, f.m_UserExecute, f.m_GroupRead,   f.m_GroupWrite,
                         f.m_GroupExecute, f.m_OtherRead, f.m_OtherWrite,  f.m_OtherExecute};
    for (int i = 0; i < 9; ++i)
        r.bits += bits[i] ? "rwx"[i % 3] : '-';
    return r;
}

// The records below a directory, by name.
inline std::map<std::string, FileRow> Children(std::int32_t parent)
{
    std::map<std::string, FileRow> rows;
    CDBFile f;
    f.m_strFilter = SqlFormat("parent=%d", parent);
    f.Open();
    for (; !f.IsEOF(); f.MoveNext())
        rows[f.m_Name.Value()] = RowOf(f);
    return rows;
}

inline std::vector<std::string> Names(const std::map<std::string, FileRow>& rows)
{
    std::vector<std::string> names;
    for (const auto& [name, row] : rows)
        names.push_back(name);
    return names;
}

inline std::int32_t AddDirectoryRecord(const TestWorld& w, std::int32_t parent, const std::string& name,
                                       const std::string& path, std::int32_t owner = 0, std::int32_t group = 0)
{
    CDBFile f;
    f.Open();
    f.AddNew();
    f.m_Name = name;
    f.m_Parent = parent;
    f.m_Directory = true;
    f.m_Path = path;
    f.m_UserID = owner ? owner : w.alice;
    f.m_GroupID = group ? group : w.group;
    f.m_Domain = w.domain;
    f.m_Link = 0;
    f.Update();
    return static_cast<std::int32_t>(f.GetLastInsertedId());
}

class RefreshTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        settings = std::make_unique<CTempSettings>();
        SetOperator(&op);
        char tmpl[] = "/tmp/refresh-tree-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top = tmpl;
        disk = top / "pub";
        fs::create_directory(disk);
        w = BuildWorld();
        pub = AddDirectoryRecord(w, w.root, "pub", disk.string());
    }
    void TearDown() override
    {
        RefreshState().WaitForWorker();
        SetOperator(nullptr);
        settings.reset();
        std::error_code ignored;
        fs::permissions(top, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(top, ignored);
        EngineTest::TearDown();
    }

    // Every switch on and every bit but Other Write, owner and group from the directories.
    RefreshParams Params(std::int32_t root) const
    {
        RefreshParams p;
        p.includeSubdirectories = p.purge = p.addNew = 1;
        p.root = root;
        p.domain = w.domain;
        p.userRead = p.userWrite = p.userExecute = 1;
        p.groupRead = p.groupWrite = p.groupExecute = 1;
        p.otherRead = p.otherExecute = 1;
        return p;
    }

    // A run to its end (the worker included), with `status` watching.
    RefreshOutcome Run(const RefreshParams& p, CRecordingStatus& status)
    {
        RefreshOutcome o = status.Run(p);
        RefreshState().WaitForWorker();
        return o;
    }
    RefreshOutcome Run(const RefreshParams& p)
    {
        CRecordingStatus status;
        return Run(p, status);
    }

    std::unique_ptr<CTempSettings> settings;
    CScriptedOperator op;
    fs::path top, disk;
    TestWorld w;
    std::int32_t pub = 0;
};
