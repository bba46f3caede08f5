#include "upkeep/RefreshChoicesDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

CRefreshChoicesDialog::CRefreshChoicesDialog(const char* title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    purge = new QCheckBox("&Purge Missing Files");
    addNew = new QCheckBox("Add &New Files");
    system = new QCheckBox("S&ystem Files");
    hidden = new QCheckBox("&Hidden Files");
    ownership = new CNewFileOwnershipBox;
    security = new CNewFileSecurityBox;
}

void CRefreshChoicesDialog::AddChoices(QVBoxLayout* layout)
{
    auto* include = new QGroupBox("Include");
    auto* includeLayout = new QVBoxLayout(include);
    includeLayout->addWidget(system);
    includeLayout->addWidget(hidden);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QWidget* w : std::initializer_list<QWidget*>{purge, addNew, include, ownership, security, buttons})
        layout->addWidget(w);
}

void CRefreshChoicesDialog::ShowSwitches(bool purgeMissing, bool addFiles, bool includeSystem, bool includeHidden,
                                         bool directoryOwner)
{
    purge->setChecked(purgeMissing);
    addNew->setChecked(addFiles);
    system->setChecked(includeSystem);
    hidden->setChecked(includeHidden);
    ownership->SetDirectoryOwner(directoryOwner);
}
