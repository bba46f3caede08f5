/*
 * Lets the operator set the options of a refresh by hand and starts that refresh. The dialog is
 * filled from a RefreshOptions record, and Options builds a fresh record from the controls.
 * RefreshDirectoryByHand hands ManualRefresh two callbacks, one that edits the options and one
 * that runs the refresh in its status window, so the widgets stay on this side.
 */
#include "upkeep/RefreshOptionsDialog.h"

#include "db/DbError.h"
#include "platform/Operator.h"
#include "upkeep/NewFileBoxes.h"
#include "upkeep/RefreshStatusWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

CRefreshOptionsDialog::CRefreshOptionsDialog(const RefreshOptions& o, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Refresh Directory");
    subdirectories = new QCheckBox("Include &Subdirectories");
    purge = new QCheckBox("&Purge Missing Files");
    addNew = new QCheckBox("Add &New Files");
    system = new QCheckBox("S&ystem Files");
    hidden = new QCheckBox("&Hidden Files");
    ownership = new CNewFileOwnershipBox;
    security = new CNewFileSecurityBox;
    auto* include = new QGroupBox("Include");
    auto* includeLayout = new QVBoxLayout(include);
    includeLayout->addWidget(system);
    includeLayout->addWidget(hidden);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // The list order is the order on screen. Adding a widget to the layout also gives it this
    // dialog as parent, so the controls made above without a parent are deleted with the dialog.
    for (QWidget* w : std::initializer_list<QWidget*>{subdirectories, purge, addNew, include, ownership, security,
                                                      buttons})
        layout->addWidget(w);

    subdirectories->setChecked(o.includeSubdirectories);
    purge->setChecked(o.purge);
    addNew->setChecked(o.addNew);
    system->setChecked(o.includeSystem);
    hidden->setChecked(o.includeHidden);
    ownership->SetDirectoryOwner(o.ownership == NewOwnership::DirectoryOwner);
    security->Show(o);
}

RefreshOptions CRefreshOptionsDialog::Options() const
{
    RefreshOptions o;
    o.includeSubdirectories = subdirectories->isChecked();
    o.purge = purge->isChecked();
    o.addNew = addNew->isChecked();
    o.includeSystem = system->isChecked();
    o.includeHidden = hidden->isChecked();
    o.ownership = ownership->DirectoryOwner() ? NewOwnership::DirectoryOwner : NewOwnership::System;
    security->Read(o);
    return o;
}

bool EditRefreshOptions(RefreshOptions& options, QWidget* parent)
{
    CRefreshOptionsDialog dialog(options, parent);
    // The caller's record is written only after OK; on Cancel it keeps the values the dialog was
    // opened with.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.Options();
    return true;
}

std::optional<RefreshOutcome> RefreshDirectoryByHand(std::int32_t directoryId, QWidget* parent)
{
    try {
        return ManualRefresh(
            directoryId, [parent](RefreshOptions& o) { return EditRefreshOptions(o, parent); },
            [parent](const RefreshParams& p) { return RunRefreshInWindow(p, parent); });
    } catch (const CDBException& e) {
        // Reached for errors thrown on the calling thread; a database error inside the worker is
        // caught and shown by the worker itself.
        Operator().Tell(e.Message(), OperatorIcon::Error);
        return std::nullopt;
    }
}
