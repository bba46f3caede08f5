/*
 * The options window for a refresh by hand and the command that uses it. RefreshDirectoryByHand
 * gives ManualRefresh two callbacks, one showing this dialog and one running the refresh in its
 * status window, and wraps the whole in RunCommand.
 */
#include "upkeep/RefreshOptionsDialog.h"

#include "db/DbError.h"
#include "db/OperatorCommand.h"
#include "platform/Operator.h"
#include "upkeep/RefreshStatusWindow.h"

#include <QCheckBox>
#include <QVBoxLayout>

CRefreshOptionsDialog::CRefreshOptionsDialog(const RefreshOptions& o, QWidget* parent)
    : CRefreshChoicesDialog("Refresh Directory", parent)
{
    m_subdirectories = new QCheckBox("Include &Subdirectories");
    m_subdirectories->setObjectName("Subdirectories");
    // The layout is installed on the dialog before anything is added, so each added widget gets
    // the dialog as its parent at once.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_subdirectories);
    AddChoices(layout);

    m_subdirectories->setChecked(o.includeSubdirectories);
    ShowChoices(o, o.ownership == NewOwnership::DirectoryOwner);
}

RefreshOptions CRefreshOptionsDialog::Options() const
{
    RefreshOptions o;
    o.includeSubdirectories = m_subdirectories->isChecked();
    ReadChoices(o);
    // ReadChoices leaves ownership out, so it is set here; if the directory owner button is not
    // chosen, the result is System.
    o.ownership = m_ownership->DirectoryOwner() ? NewOwnership::DirectoryOwner : NewOwnership::System;
    return o;
}

bool EditRefreshOptions(RefreshOptions& options, QWidget* parent)
{
    CRefreshOptionsDialog dialog(options, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written back only after OK, so cancelling leaves the caller's options as they were.
    options = dialog.Options();
    return true;
}

std::optional<RefreshOutcome> RefreshDirectoryByHand(IOperator& op, std::int32_t directoryId, QWidget* parent)
{
    // Stays empty unless ManualRefresh returns an outcome, so a cancelled dialog, a missing record
    // and an error that ends the command all look alike to the caller.
    std::optional<RefreshOutcome> outcome;
    RunCommand(op, [&] {
        outcome = ManualRefresh(
            directoryId, [parent](RefreshOptions& o) { return EditRefreshOptions(o, parent); },
            [parent](const RefreshParams& p) { return RunRefreshInWindow(p, parent); });
    });
    return outcome;
}
