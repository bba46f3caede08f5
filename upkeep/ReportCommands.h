#pragma once
// The Reports menu's commands: ask for the output file, write the report, open it in the
// text viewer. The shell asks and opens, so the sequence runs without widgets.

#include "upkeep/Reports.h"

#include <cstddef>
#include <optional>
#include <string>

class IReportShell {
public:
    virtual ~IReportShell() = default;
    // The output file name, or nothing when the operator declined; maxLength 0: no limit.
    virtual std::optional<std::string> AskFileName(const std::string& title, const std::string& defaultName,
                                                   std::size_t maxLength) = 0;
    // Opens the written report; false when no viewer could be started.
    virtual bool View(const std::string& path) = 0;
    // Told when the writing starts and ends: the only time the operator waits.
    virtual void Busy(bool) {}
};

// The chosen file with its name (after the last "/") cut to maxLength characters, as the
// name box would have stopped the typing; the folder is kept whole. maxLength 0: no limit.
std::string LimitReportName(const std::string& chosen, std::size_t maxLength);

enum class ReportKind { Users, Files, Tree, Log };

// The selected node the report is restricted to; all 0 runs the report unrestricted.
struct ReportScope {
    std::int32_t domain = 0, group = 0, user = 0, directory = 0;
    bool summariesOnly = false;
};

// Runs one report command; failures go to the operator with their texts. Database errors propagate.
void RunReport(ReportKind kind, const ReportScope& scope, IReportShell& shell);
