#include "upkeep/ReportCommands.h"

#include "platform/Operator.h"

namespace {

struct ReportOptions {
    const char* title;
    const char* defaultName;
    std::size_t maxLength;
};

ReportOptions OptionsOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Users: return {"User Report", "User Report.txt", 128};
    case ReportKind::Files: return {"File Report", "File Report.txt", 50};
    case ReportKind::Tree: return {"Directory Tree Report", "Tree Report.txt", 50};
    case ReportKind::Log: break;
    }
    return {"Log Report", "Log Report.txt", 0};
}

bool Write(ReportKind kind, const std::string& path, const ReportScope& s)
{
    switch (kind) {
    case ReportKind::Users: return WriteUserReport(path, s.domain);
    case ReportKind::Files: return WriteFileReport(path, {s.domain, s.user, s.directory, s.summariesOnly});
    case ReportKind::Tree: return WriteTreeReport(path, {s.domain, s.group, s.user, s.directory});
    case ReportKind::Log: break;
    }
    return WriteLogReport(path, {s.domain, s.group, s.user});
}

}  // namespace

void RunReport(ReportKind kind, const ReportScope& scope, IReportShell& shell)
{
    const ReportOptions o = OptionsOf(kind);
    const std::optional<std::string> path = shell.AskFileName(o.title, o.defaultName, o.maxLength);
    if (!path || path->empty())
        return;
    if (!Write(kind, *path, scope)) {
        Operator().Tell("Unable to write report file.", OperatorIcon::Error);
        return;
    }
    if (!shell.View(*path))
        Operator().Tell("Unable to view report.  (Notepad missing?)", OperatorIcon::Error);
}
