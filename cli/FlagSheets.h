#pragma once
// The sheets and dialogs of the windows, filled from the command line: each shows nothing,
// applies the edits its command's flags make to the values it is shown, and says OK.

#include "accounts/GroupSheet.h"
#include "accounts/UserSheet.h"
#include "cli/ShellOperator.h"
#include "tree/DeletionPrompts.h"
#include "tree/PropertySheets.h"
#include "upkeep/ReportCommands.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

template <typename Values>
using SheetEdits = std::vector<std::function<void(Values&)>>;

class CFlagUserSheet : public IUserSheet {
public:
    explicit CFlagUserSheet(SheetEdits<UserSheetValues> edits) : m_edits(std::move(edits)) {}
    std::optional<UserSheetValues> Show(const UserSheetValues& values) override;

private:
    SheetEdits<UserSheetValues> m_edits;
};

class CFlagGroupSheet : public IGroupSheet {
public:
    // site: SITE commands by name, granted (true) or taken away; the page is opened only for them.
    CFlagGroupSheet(SheetEdits<GroupSheetValues> edits, std::vector<std::pair<std::string, bool>> site)
        : m_edits(std::move(edits)), m_site(std::move(site))
    {}
    std::optional<GroupSheetResult> Show(const GroupSheetValues& values,
                                         const std::function<SitePage()>& openSitePage) override;

private:
    SheetEdits<GroupSheetValues> m_edits;
    std::vector<std::pair<std::string, bool>> m_site;
};

class CFlagPropertySheets : public IPropertySheets {
public:
    CFlagPropertySheets(SheetEdits<EntrySheetValues> entry, SheetEdits<DomainSheetValues> domain)
        : m_entry(std::move(entry)), m_domain(std::move(domain))
    {}
    std::optional<EntrySheetValues> ShowEntrySheet(const EntrySheetValues& values) override;
    std::optional<DomainSheetValues> ShowDomainSheet(const DomainSheetValues& values) override;

private:
    SheetEdits<EntrySheetValues> m_entry;
    SheetEdits<DomainSheetValues> m_domain;
};

// "Deleting" and "Directories in Use" as questions of the shell's operator.
class CFlagDeletionPrompts : public IDeletionPrompts {
public:
    CFlagDeletionPrompts(CShellOperator& op, bool removeFiles) : m_op(op), m_removeFiles(removeFiles) {}
    DeletionConfirmation ConfirmDeletion(const std::string& firstLine) override;
    bool ConfirmLinksInUse(const std::vector<LinkInUse>& links) override;

private:
    CShellOperator& m_op;
    bool m_removeFiles;
};

// The report's options from --out and the scope given; nothing is opened to view it.
class CFlagReportShell : public IReportShell {
public:
    CFlagReportShell(std::string out, bool selectedOnly, bool summariesOnly)
        : m_choice{std::move(out), selectedOnly, summariesOnly}
    {}
    std::optional<ReportOptionsChoice> AskOptions(const ReportOptionsRequest&) override { return m_choice; }
    bool View(const std::string&) override { return true; }

private:
    ReportOptionsChoice m_choice;
};

// Whether a SITE command of that name exists (without regard to case).
bool IsSiteCommand(const std::string& name);
