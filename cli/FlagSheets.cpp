/*
 * Answers the property sheets and prompts from command-line flags. Each sheet receives the current
 * values, runs its edits on a copy and returns the result as if the user had pressed OK. The
 * deletion prompts pass their question on to the operator.
 */
#include "cli/FlagSheets.h"

#include "accounts/GroupAdmin.h"
#include "accounts/ListSort.h"

#include <algorithm>

namespace {

// Edits run in list order, so a later one wins over an earlier one on the same field.
template <typename Values>
Values Applied(const Values& shown, const SheetEdits<Values>& edits)
{
    Values v = shown;
    for (const auto& edit : edits)
        edit(v);
    return v;
}

}  // namespace

std::optional<UserSheetValues> CFlagUserSheet::Show(const UserSheetValues& values)
{
    return Applied(values, m_edits);
}

std::optional<GroupSheetResult> CFlagGroupSheet::Show(const GroupSheetValues& values,
                                                      const std::function<SitePage()>& openSitePage)
{
    GroupSheetResult result{Applied(values, m_edits), std::nullopt};
    // Without SITE changes the page is not opened and site stays empty, which differs from an
    // empty list of grants.
    if (m_site.empty())
        return result;
    const SitePage page = openSitePage();
    std::vector<std::int32_t> granted = page.granted;
    for (const auto& [name, on] : m_site) {
        for (const SiteEntry& e : page.entries) {
            if (CompareNoCase(e.name, name) != 0)
                continue;
            // Removing the id first prevents duplicates. With {2, 5} granted, 5=on gives {2} and
            // then {2, 5}; 5=off leaves {2}.
            granted.erase(std::remove(granted.begin(), granted.end(), e.id), granted.end());
            if (on)
                granted.push_back(e.id);
        }
    }
    result.site = granted;
    return result;
}

std::optional<EntrySheetValues> CFlagPropertySheets::ShowEntrySheet(const EntrySheetValues& values)
{
    return Applied(values, m_entry);
}

std::optional<DomainSheetValues> CFlagPropertySheets::ShowDomainSheet(const DomainSheetValues& values)
{
    return Applied(values, m_domain);
}

DeletionConfirmation CFlagDeletionPrompts::ConfirmDeletion(const std::string& firstLine)
{
    const bool ok = m_op.Ask(firstLine + "  Are you really sure?", OperatorButtons::OkCancel, OperatorAnswer::Cancel,
                             OperatorIcon::Question) == OperatorAnswer::Ok;
    // Files are removed only if the deletion itself was confirmed.
    return {ok, ok && m_removeFiles};
}

bool CFlagDeletionPrompts::ConfirmLinksInUse(const std::vector<LinkInUse>& links)
{
    std::string text = "Directories in Use: these links point into what is being deleted:";
    for (const LinkInUse& l : links)
        text += "\n  " + l.name + " (" + l.login + ")";
    return m_op.Ask(text, OperatorButtons::OkCancel, OperatorAnswer::Cancel, OperatorIcon::Question) ==
           OperatorAnswer::Ok;
}

// Ignores case just as CFlagGroupSheet::Show does, so a name accepted here also finds its entry
// there.
bool IsSiteCommand(const std::string& name)
{
    const SitePage page = LoadSitePage(0, true);
    return std::any_of(page.entries.begin(), page.entries.end(),
                       [&](const SiteEntry& e) { return CompareNoCase(e.name, name) == 0; });
}
