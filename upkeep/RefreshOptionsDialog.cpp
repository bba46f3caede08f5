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
    subdirectories = new QCheckBox("Include &Subdirectories");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(subdirectories);
    AddChoices(layout);

    subdirectories->setChecked(o.includeSubdirectories);
    ShowChoices(o, o.ownership == NewOwnership::DirectoryOwner);
}

RefreshOptions CRefreshOptionsDialog::Options() const
{
    RefreshOptions o;
    o.includeSubdirectories = subdirectories->isChecked();
    ReadChoices(o);
    o.ownership = ownership->DirectoryOwner() ? NewOwnership::DirectoryOwner : NewOwnership::System;
    return o;
}

bool EditRefreshOptions(RefreshOptions& options, QWidget* parent)
{
    CRefreshOptionsDialog dialog(options, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.Options();
    return true;
}

std::optional<RefreshOutcome> RefreshDirectoryByHand(IOperator& op, std::int32_t directoryId, QWidget* parent)
{
    std::optional<RefreshOutcome> outcome;
    RunCommand(op, [&] {
        outcome = ManualRefresh(
            directoryId, [parent](RefreshOptions& o) { return EditRefreshOptions(o, parent); },
            [parent](const RefreshParams& p) { return RunRefreshInWindow(p, parent); });
    });
    return outcome;
}
