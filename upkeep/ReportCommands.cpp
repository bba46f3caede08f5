/*
 * Carries a report command from the selected node to the opened report. RunReport builds the
 * request, lets the shell ask, turns the answer into a scope, writes the file and hands its path
 * to the viewer. The enabling of the selection option and the final scope both filter the
 * selection through Usable, so the two agree on which nodes count.
 */
#include "upkeep/ReportCommands.h"

#include "platform/Operator.h"

namespace {

bool Write(ReportKind kind, const std::string& path, const ReportScope& s)
{
    // The scopes are filled by position and their IDs share one type, so two swapped values would
    // still compile. Log leaves the switch, which gives every path a return.
    switch (kind) {
    case ReportKind::Users: return WriteUserReport(path, s.domain);
    case ReportKind::Files: return WriteFileReport(path, {s.domain, s.user, s.directory, s.summariesOnly});
    case ReportKind::Tree: return WriteTreeReport(path, {s.domain, s.group, s.user, s.directory});
    case ReportKind::Log: break;
    }
    return WriteLogReport(path, {s.domain, s.group, s.user});
}

// The selected node as far as the report keeps to it: the kinds it takes, the rest 0.
SelectedNodes Usable(ReportKind kind, const SelectedNodes& s)
{
    SelectedNodes u;
    // The domain is the one ID taken for every kind of report.
    u.domain = s.domain;
    switch (kind) {
    case ReportKind::Users: break;
    case ReportKind::Files:
        u.user = s.user;
        u.directory = s.directory;
        break;
    case ReportKind::Tree:
        u.group = s.group;
        u.user = s.user;
        // A directory counts only when no user is selected.
        u.directory = s.user == 0 ? s.directory : 0;
        break;
    case ReportKind::Log:
        u.group = s.group;
        u.user = s.user;
        break;
    }
    return u;
}

bool Any(const SelectedNodes& s)
{
    return s.domain != 0 || s.group != 0 || s.user != 0 || s.directory != 0;
}

// Busy for as long as it lives, also when the writing throws.
class CBusy {
public:
    explicit CBusy(IReportShell& shell) : m_shell(shell) { m_shell.Busy(true); }
    ~CBusy() { m_shell.Busy(false); }
    // A copy would report the end of the wait a second time when it died.
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    IReportShell& m_shell;
};

}  // namespace

std::string LimitReportName(const std::string& chosen, std::size_t maxLength)
{
    // Returned before the loop, which would otherwise cut the name to nothing.
    if (maxLength == 0)
        return chosen;
    const std::size_t slash = chosen.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t characters = 0;
    for (std::size_t i = start; i < chosen.size(); ++i) {
        if ((static_cast<unsigned char>(chosen[i]) & 0xC0) == 0x80)
            continue;  // inside a UTF-8 character
        // The test comes before the count goes up, so the cut falls where the first surplus
        // character starts. With "/tmp/abcdef" and 3, counting starts at index 5, and "d" at index
        // 8 finds the count at 3, which gives "/tmp/abc".
        if (characters++ == maxLength)
            return chosen.substr(0, i);
    }
    return chosen;
}

ReportOptionsRequest ReportOptionsFor(ReportKind kind, const SelectedNodes& selected)
{
    ReportOptionsRequest r;
    switch (kind) {
    case ReportKind::Users: r = {"User Report", "User Report.txt", 128, "&Selected Domain Only"}; break;
    case ReportKind::Files:
        r = {"File Report", "File Report.txt", 50, "&Selected Entry Only"};
        // Set after the assignment, which puts members missing from the braces back to their
        // defaults.
        r.offerSummaries = true;
        break;
    case ReportKind::Tree: r = {"Directory Tree Report", "Tree Report.txt", 50, "&Selected Entry Only"}; break;
    case ReportKind::Log: r = {"Log Report", "Log Report.txt", 0, "&Selected Entry Only"}; break;
    }
    // With only a user selected, the user report leaves the option disabled while the log report
    // enables it.
    r.selectionEnabled = Any(Usable(kind, selected));
    return r;
}

ReportScope ScopeOf(ReportKind kind, const SelectedNodes& selected, const ReportOptionsChoice& choice)
{
    ReportScope scope;
    // Taken before the early return, so summaries also work for an unrestricted file report.
    scope.summariesOnly = kind == ReportKind::Files && choice.summariesOnly;
    if (!choice.selectedOnly)
        return scope;
    const SelectedNodes u = Usable(kind, selected);
    scope.domain = u.domain;
    scope.group = u.group;
    scope.user = u.user;
    scope.directory = u.directory;
    return scope;
}

void RunReport(IOperator& op, ReportKind kind, const SelectedNodes& selected, IReportShell& shell)
{
    const ReportOptionsRequest request = ReportOptionsFor(kind, selected);
    std::optional<ReportOptionsChoice> choice = shell.AskOptions(request);
    // Cancelling and an empty file name both end the command without a message.
    if (!choice || choice->fileName.empty())
        return;
    // The box cannot be checked while it is disabled.
    if (!request.selectionEnabled)
        choice->selectedOnly = false;
    const std::string& path = choice->fileName;
    bool written;
    {
        // Lives in its own block, so the wait is over before a message or the viewer appears.
        CBusy busy(shell);
        written = Write(kind, path, ScopeOf(kind, selected, *choice));
    }
    if (!written) {
        op.Tell("Unable to write report file.", OperatorIcon::Error);
        return;
    }
    if (!shell.View(path))
        op.Tell("Unable to view report.  (Notepad missing?)", OperatorIcon::Error);
}
