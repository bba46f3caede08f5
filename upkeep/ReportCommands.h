#pragma once
// The Reports menu's commands: the report's options window (the output file, and whether to
// keep to the node selected in the directory window), the report, and the text viewer on it.
// The shell asks and opens, so the sequence runs without widgets.

#include "upkeep/Reports.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class IOperator;

enum class ReportKind { Users, Files, Tree, Log };

// The node selected in the directory window: each ID is 0 unless a node of that kind is
// selected (all 0 when the window is closed).
struct SelectedNodes {
    std::int32_t domain = 0, group = 0, user = 0, directory = 0;
};

// What the options window shows.
struct ReportOptionsRequest {
    std::string title;          // "User Report" ...
    std::string defaultName;    // "User Report.txt" ...
    std::size_t maxLength = 0;  // of the file name; 0: no limit
    std::string selectionText;  // "&Selected Domain Only" or "&Selected Entry Only"
    bool selectionEnabled = false;
    bool offerSummaries = false;  // the file report's "&Directory Summaries Only"
};

// What the operator chose on OK.
struct ReportOptionsChoice {
    std::string fileName;
    bool selectedOnly = false;
    bool summariesOnly = false;
};

class IReportShell {
public:
    virtual ~IReportShell() = default;
    // The options window; nothing when the operator cancelled.
    virtual std::optional<ReportOptionsChoice> AskOptions(const ReportOptionsRequest& request) = 0;
    // Opens the written report; false when no viewer could be started.
    virtual bool View(const std::string& path) = 0;
    // Told when the writing starts and ends: the only time the operator waits.
    virtual void Busy(bool) {}
};

// The chosen file with its name (after the last "/") cut to maxLength characters, as the
// name box would have stopped the typing; the folder is kept whole. maxLength 0: no limit.
std::string LimitReportName(const std::string& chosen, std::size_t maxLength);

// The selected node the report is restricted to; all 0 runs the report unrestricted.
struct ReportScope {
    std::int32_t domain = 0, group = 0, user = 0, directory = 0;
    bool summariesOnly = false;
};

// The options window of a report, its selection option enabled when a node of a kind the
// report can keep to is selected.
ReportOptionsRequest ReportOptionsFor(ReportKind kind, const SelectedNodes& selected);
// The restriction the choice makes: only the node of a kind the report keeps to, and only
// when the option was checked.
ReportScope ScopeOf(ReportKind kind, const SelectedNodes& selected, const ReportOptionsChoice& choice);

// Runs one report command; failures go to the operator with their texts. Database errors propagate.
void RunReport(IOperator& op, ReportKind kind, const SelectedNodes& selected, IReportShell& shell);
