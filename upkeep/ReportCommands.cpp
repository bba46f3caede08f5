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

// Busy for as long as it lives, also when the writing throws.
class CBusy {
public:
    explicit CBusy(IReportShell& shell) : m_shell(shell) { m_shell.Busy(true); }
    ~CBusy() { m_shell.Busy(false); }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    IReportShell& m_shell;
};

}  // namespace

std::string LimitReportName(const std::string& chosen, std::size_t maxLength)
{
    if (maxLength == 0)
        return chosen;
    const std::size_t slash = chosen.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t characters = 0;
    for (std::size_t i = start; i < chosen.size(); ++i) {
        if ((static_cast<unsigned char>(chosen[i]) & 0xC0) == 0x80)
            continue;  // inside a UTF-8 character
        if (characters++ == maxLength)
            return chosen.substr(0, i);
    }
    return chosen;
}

void RunReport(ReportKind kind, const ReportScope& scope, IReportShell& shell)
{
    const ReportOptions o = OptionsOf(kind);
    const std::optional<std::string> path = shell.AskFileName(o.title, o.defaultName, o.maxLength);
    if (!path || path->empty())
        return;
    bool written;
    {
        CBusy busy(shell);
        written = Write(kind, *path, scope);
    }
    if (!written) {
        Operator().Tell("Unable to write report file.", OperatorIcon::Error);
        return;
    }
    if (!shell.View(*path))
        Operator().Tell("Unable to view report.  (Notepad missing?)", OperatorIcon::Error);
}
