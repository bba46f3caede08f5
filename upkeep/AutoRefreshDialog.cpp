/*
 * Lets the operator edit an AutoRefreshSettings in a modal dialog. The constructor builds the
 * widgets and then loads them, Settings() reads them into a new object, and
 * EditAutoRefreshSettings() wraps both and changes its argument only on OK. A field that is loaded
 * or read back neither here nor by the security box returns to its default on OK.
 */
#include "upkeep/AutoRefreshDialog.h"

#include "upkeep/NewFileBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

CAutoRefreshDialog::CAutoRefreshDialog(const AutoRefreshSettings& s, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Auto-Refresh directories");
    rate = new QSpinBox;
    // The range has to come before the value: a spin box clamps to its range, 0 to 99 by default,
    // so a rate of 120 would turn into 99. With this range a stored 2000 shows as 1440.
    rate->setRange(0, kMaxRefreshRate);
    rate->setSuffix(" minutes");
    purge = new QCheckBox("&Purge Missing Files");
    addNew = new QCheckBox("Add &New Files");
    system = new QCheckBox("S&ystem Files");
    hidden = new QCheckBox("&Hidden Files");
    ownership = new CNewFileOwnershipBox;
    security = new CNewFileSecurityBox;
    auto* form = new QFormLayout;
    form->addRow("How often:", rate);
    auto* include = new QGroupBox("Include");
    auto* includeLayout = new QVBoxLayout(include);
    includeLayout->addWidget(system);
    includeLayout->addWidget(hidden);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QWidget* w : std::initializer_list<QWidget*>{purge, addNew, include, ownership, security, buttons})
        layout->addWidget(w);

    rate->setValue(s.rate);
    purge->setChecked(s.purge);
    addNew->setChecked(s.addNew);
    system->setChecked(s.includeSystem);
    hidden->setChecked(s.includeHidden);
    // Any stored value but 1 is shown as not Directory Owner, and Settings() then gives it back as
    // 0.
    ownership->SetDirectoryOwner(s.newOwner == 1);
    security->Show(s);
}

AutoRefreshSettings CAutoRefreshDialog::Settings() const
{
    AutoRefreshSettings s;
    s.rate = rate->value();
    s.purge = purge->isChecked();
    s.addNew = addNew->isChecked();
    s.includeSystem = system->isChecked();
    s.includeHidden = hidden->isChecked();
    s.newOwner = ownership->DirectoryOwner() ? 1 : 0;
    security->Read(s);
    return s;
}

bool EditAutoRefreshSettings(AutoRefreshSettings& settings, QWidget* parent)
{
    CAutoRefreshDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
}
