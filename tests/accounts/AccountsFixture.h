/*
 * Replaces the operator and the user sheet with queues that a test fills beforehand: a call takes
 * the front entry and appends what it was shown to a list the test reads afterwards. An empty
 * queue still answers: Ask returns the question's default, Pick returns -1 and the sheet cancels.
 * AccountsTest builds its domain on what EngineTest::SetUp prepares, so that must run first.
 */
#pragma once
// What the account tests share: an operator that answers from a script and keeps what it was
// told, a sheet that applies a scripted edit (or cancels), and a fresh "Default" domain.
#include "accounts/UserSheet.h"
#include "db/Domains.h"
#include "db/Lookups.h"
#include "db/TableRecords.h"
#include "platform/Operator.h"
#include "tests/db/DbTestEnvironment.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CAccountsOperator : public IOperator {
public:
    void Tell(const std::string& text, OperatorIcon) override { told.push_back(text); }
    OperatorAnswer Ask(const std::string& text, OperatorButtons, OperatorAnswer d, OperatorIcon) override
    {
        asked.push_back(text);
        if (answers.empty())
            return d;
        OperatorAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    int Pick(const std::string& title, const std::vector<std::string>& options, int) override
    {
        pickTitles.push_back(title);
        pickOptions.push_back(options);
        if (picks.empty())
            return -1;
        int p = picks.front();
        picks.pop_front();
        return p;
    }
    std::deque<OperatorAnswer> answers;
    std::deque<int> picks;
    std::vector<std::string> told, asked, pickTitles;
    std::vector<std::vector<std::string>> pickOptions;
};

// Applies the next scripted edit to what it is shown; an empty script entry cancels.
class CScriptedUserSheet : public IUserSheet {
public:
    using Edit = std::function<void(UserSheetValues&)>;
    std::optional<UserSheetValues> Show(const UserSheetValues& values) override
    {
        shown.push_back(values);
        // An empty entry is used up by the cancel, so the next Show goes on to the edit queued
        // behind it.
        if (edits.empty() || !edits.front()) {
            if (!edits.empty())
                edits.pop_front();
            return std::nullopt;
        }
        // The edit works on a copy, so the entry in `shown` stays as the sheet received it.
        UserSheetValues v = values;
        edits.front()(v);
        edits.pop_front();
        return v;
    }
    std::deque<Edit> edits;
    std::vector<UserSheetValues> shown;
};

class AccountsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CreateDomain("Default");
        CDBHome home;
        home.m_strFilter = "name='Default'";
        home.Open();
        domain = home.m_ID.Value();
        systemGroup = GetSystemGroupId(domain);
    }
    void TearDown() override { EngineTest::TearDown(); }
    std::int32_t domain = 0;
    std::int32_t systemGroup = 0;
    CAccountsOperator op;
};

// Leaves the recordset closed with the filter still set, so one object can be counted again with
// another filter.
inline long CountRows(CRecordset& r, const std::string& filter)
{
    r.m_strFilter = filter;
    r.Open();
    long n = 0;
    for (; !r.IsEOF(); r.MoveNext())
        ++n;
    r.Close();
    return n;
}
